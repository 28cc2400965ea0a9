#!/usr/bin/env python3
"""po/man.py: the include read into messages gives back its own text, and a
translation that would break the page or change what a person types is
caught."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import man  # noqa: E402

TOP = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')

SNIPPET = r"""words before the first section
[NAME]
tool \- does a thing
[>DESCRIPTION]
.PP
@EDITOR@
Opens
.BR tool-editor (1)
here.
[FILES]
.TP
.I FILE.lock
Held by
.B \-\-in\-place
edits.
[EXAMPLES]
.SS "Look at a list"
.nf
tool info x.db    # before the rescan
# a comment alone
tool list x.db
.fi
[@EDITOR@]
The editor:
.IR @PAGE@ .
"""


class Units(unittest.TestCase):
    def test_the_pieces_give_back_the_text(self):
        with open(os.path.join(TOP, man.SOURCE), encoding='utf-8') as f:
            source = f.read()
        for text in (source, SNIPPET):
            self.assertEqual(''.join(body for _, body, _ in man.units(text)), text)

    def test_what_is_a_message(self):
        found = {(kind, body) for kind, body, _ in man.units(SNIPPET) if kind != 'raw'}
        self.assertEqual(found, {
            ('heading', 'does a thing'),
            ('text', '@EDITOR@\nOpens\n.BR tool-editor (1)\nhere.'),
            ('text', 'Held by\n.B \\-\\-in\\-place\nedits.'),
            ('heading', 'Look at a list'),
            ('comment', 'before the rescan'),
            ('comment', 'a comment alone'),
            ('text', 'The editor:\n.IR @PAGE@ .'),
        })


class Faults(unittest.TestCase):
    ENGLISH = 'Held by\n.B \\-\\-in\\-place\nedits in\n.IR @DOCDIR@/ ,\nsee\n.BR "chanbase check" .'

    def test_sound_translations(self):
        for translation in (
            # bold words moved, punctuation changed, an italic word in the language's words
            '.B \\-\\-in\\-place\nhält sie, in\n.I @DOCDIR@/\n(siehe\n.BR "chanbase check" ).',
            'Tenu par\n.B \\-\\-in\\-place\ndans\n.IR @DOCDIR@/ ,\nvoir\n.B "chanbase check"',
        ):
            self.assertEqual(man.faults(self.ENGLISH, translation), [], translation)

    def test_faults(self):
        for translation, fault in (
            ('Held by --in-place edits in\n.IR @DOCDIR@/ ,\nsee\n.BR "chanbase check" .', 'bold words'),
            ('Held by\n.B \\-\\-inplace\nedits in\n.IR @DOCDIR@/ ,\nsee\n.BR "chanbase check" .', 'bold words'),
            ('Held by\n.B \\-\\-in\\-place\nedits in\n.IR /usr/share/doc/ ,\nsee\n.BR "chanbase check" .', "['@DOCDIR@']"),
            ('Held by\n.SH EXTRA\n.B \\-\\-in\\-place\n.IR @DOCDIR@/\n.BR "chanbase check"', 'roff request'),
            ('[FILES]\n.B \\-\\-in\\-place\n.IR @DOCDIR@/\n.BR "chanbase check"', 'help2man section'),
            ('C:\\dir\n.B \\-\\-in\\-place\n.IR @DOCDIR@/\n.BR "chanbase check"', 'backslash'),
            ('Held by\n\n.B \\-\\-in\\-place\n.IR @DOCDIR@/\n.BR "chanbase check"', 'empty line'),
        ):
            found = man.faults(self.ENGLISH, translation)
            self.assertTrue(any(fault in f for f in found), (translation, found))

    def test_a_heading_stays_one_quoted_line(self):
        self.assertEqual(man.faults('Look at a list', 'Eine Liste ansehen'), [])
        for translation in ('Eine Liste\nansehen', 'Die "Liste" ansehen', '.Liste'):
            self.assertNotEqual(man.faults('Look at a list', translation), [], translation)


if __name__ == '__main__':
    unittest.main()
