#!/usr/bin/perl
# Prints the loop tree of an X12 270 file as Debian's X12::Parser reads it:
# "L<TAB>depth<TAB>loop" for each loop, "S<TAB>segment" for its segments.
use strict;
use warnings;
use File::Basename qw(dirname);
use X12::Parser;

my ($file) = @ARGV;
my $conf = dirname($INC{'X12/Parser.pm'}) . '/Parser/cf/270_004010X092.cf';
my $p = X12::Parser->new;
$p->parsefile(file => $file, conf => $conf);
while (my ($pos, $level, $loop) = $p->get_next_pos_level_loop) {
  print "L\t$level\t$loop\n";
  print "S\t$_\n" for $p->get_loop_segments;
}
