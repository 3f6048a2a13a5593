#pragma once

#include <QByteArrayView>

// Substring search on bytes, where a page or a list is searched often enough to matter.
// Short texts take a first-byte scan, which beats memmem's set-up; long ones glibc's
// memmem, a two-way search linear in the text and several times faster than
// QByteArray::indexOf's rolling hash for the short needles searched for here.
// The position of `needle` at or after `from`, or -1.
qsizetype findBytes(QByteArrayView haystack, QByteArrayView needle, qsizetype from = 0);
