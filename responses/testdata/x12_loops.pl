#!/usr/bin/perl
# Prints, one a line, the loops X12::Parser finds in a file with a
# configuration: the loop name and its first segment's ID.
use strict;
use warnings;
use X12::Parser;

my ($file, $conf) = @ARGV;
my $p = new X12::Parser;
$p->parsefile(file => $file, conf => $conf);
while (my ($pos, $loop) = $p->get_next_pos_loop) {
    my @segments = $p->get_loop_segments;
    my $first = $segments[0] // '';
    my ($id) = split /\*/, $first;
    print "$loop $id\n";
}
