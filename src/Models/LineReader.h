// Reads a file descriptor line by line, holding at most one bounded line in memory however
// large the file. Lines end at every line break of Unicode taken as UTF-8 bytes: line feed,
// vertical tab, form feed, carriage return, U+0085, U+2028 and U+2029.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

class LineReader {
public:
    // Takes the descriptor and closes it.
    LineReader(int descriptor, qsizetype maxLineBytes);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    struct Line {
        QByteArrayView bytes; // without its line break; valid until the next call
        bool tooLong = false; // only the first maxLineBytes bytes are in `bytes`
    };

    // The next line; false at the end of the file or at a read error.
    bool next(Line& line);

private:
    // The length of the line break at `at`, 0 when there is none; -1 when more bytes are
    // needed to tell.
    int breakAt(qsizetype at) const;
    // Appends what the file has next; false at its end or on an error.
    bool readMore();

    int descriptor_;
    qsizetype maxLineBytes_;
    QByteArray buffer_;
    qsizetype start_ = 0;   // where the next line begins in buffer_
    qsizetype scanned_ = 0; // bytes after start_ known to hold no line break
    bool ended_ = false;
    bool skipping_ = false; // passing over the rest of a line too long to keep
};
