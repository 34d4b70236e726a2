// UTF-8 text whose bytes may not all be UTF-8, as file names and ssh configuration lines can
// be. Each byte that is not part of well-formed UTF-8 is kept as one lone low surrogate
// (U+DC80..U+DCFF), which well-formed UTF-8 can never give, so the bytes come back exactly.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The length of the well-formed UTF-8 sequence that starts at `p` with a byte of 0x80 or
// more, or 0: overlong forms, encoded surrogates and values past U+10FFFF are not UTF-8.
int utf8SequenceLength(const unsigned char* p, const unsigned char* end);

QString decodeKeepingBytes(QByteArrayView bytes);

// The bytes decodeKeepingBytes() was given.
QByteArray encodeKeepingBytes(QStringView text);

// The text to show: each kept byte becomes U+FFFD.
QString withKeptBytesReplaced(QString text);
