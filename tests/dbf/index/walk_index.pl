#!/usr/bin/perl
# Walks one tag of a production index with XBase::Index and prints each
# entry as "key<TAB>record number", keys of numeric tags as numbers.
#   walk_index.pl <index file> <tag> <C|N|D|I>
use strict;
use warnings;
use XBase::Index;

my ($file, $tag, $type) = @ARGV;
my $index = XBase::Index->new($file, 'tag' => $tag, 'type' => $type)
    or die "cannot open $file: " . XBase::Index->errstr . "\n";
$index->prepare_select or die "cannot walk $tag: " . $index->errstr . "\n";
while (my ($key, $rec) = $index->fetch) {
    $key =~ s/ +$// unless $type ne 'C';
    print "$key\t$rec\n";
}
