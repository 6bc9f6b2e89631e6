#!/usr/bin/perl
# Prints the loops X12::Parser finds in a 276 ("LOOP <name>") and the trace
# number of each claim level ("TRN <value>").
use strict;
use warnings;
use X12::Parser;

my ($file, $conf) = @ARGV;
my $parser = X12::Parser->new;
$parser->parsefile(file => $file, conf => $conf);
my $separator = quotemeta($parser->get_element_separator);
while (my $loop = $parser->get_next_loop) {
    print "LOOP $loop\n";
    for my $segment ($parser->get_loop_segments) {
        my @elements = split /$separator/, $segment;
        print "TRN $elements[2]\n" if $elements[0] eq 'TRN';
    }
}
