#!/usr/bin/perl
# SPDX-License-Identifier: MIT
# Gives groff a place to break a line between two Japanese characters, as
# Japanese text is set (groff breaks lines only at spaces): "\:" between a
# kanji or kana and the next one, except before the marks that may not start a
# line (、。」 and small kana). The NAME section (the first), which apropos and
# whatis read as it stands, the title and comments are left alone.
#   breaks.pl < page.6.in > page.6
use strict;
use warnings;
use utf8;
# Only what perl-base has: the utf8 layer, and ranges rather than Unicode
# properties (their tables come with the full perl).
binmode(STDIN, ':utf8');
binmode(STDOUT, ':utf8');
# CJK punctuation, kana, kanji, full-width forms.
my $cjk = qr/[\x{3000}-\x{30FF}\x{4E00}-\x{9FFF}\x{FF00}-\x{FFEF}]/;
my $no_start = qr/[、。」）ー・：ぁぃぅぇぉっゃゅょァィゥェォッャュョ]/;
my $sections = 0;
while (my $line = <STDIN>) {
    $sections++ if $line =~ /^\.SH/;
    $line =~ s/($cjk)(?=$cjk)(?!$no_start)/$1\\:/g unless $sections < 2 || $line =~ /^\.(\\"|SH)/;
    print $line;
}
