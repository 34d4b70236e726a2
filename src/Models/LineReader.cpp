/*
 * Splits a file descriptor's bytes into lines, reading 64 KiB at a time into one buffer. next()
 * resumes scanning at start_ + scanned_ so that bytes already checked are not checked again. It
 * calls breakAt only on bytes a break can start with. It calls readMore when no break is found or
 * a break may straddle the end of the buffer. A line longer than maxLineBytes_ is handed out cut
 * short, with tooLong set, and then skipping_ drops its rest. readMore first discards the lines
 * already returned, which is why a returned view lasts only until the next call.
 */
#include "LineReader.h"

#include <cerrno>
#include <unistd.h>

namespace {
constexpr qsizetype chunkBytes = 64 * 1024;
}

LineReader::LineReader(int descriptor, qsizetype maxLineBytes)
    : descriptor_(descriptor)
    , maxLineBytes_(maxLineBytes) {}

LineReader::~LineReader() {
    ::close(descriptor_);
}

int LineReader::breakAt(qsizetype at) const {
    const auto byte = [this](qsizetype i) { return static_cast<unsigned char>(buffer_[i]); };
    const qsizetype left = buffer_.size() - at;
    const unsigned char c = byte(at);
    // These are bytes 0x0A to 0x0D, each a whole break, so "a\r\nb" yields "a", an empty line,
    // then "b".
    if (c >= '\n' && c <= '\r')
        return 1;
    if (c != 0xc2 && c != 0xe2)
        return 0;
    const qsizetype needed = c == 0xc2 ? 2 : 3;
    // With E2 80 at the buffer's end and A8 still unread, `left` is 2 against 3 needed, so the
    // answer waits for more bytes. Once the file has ended, those bytes are plain line content.
    if (left < needed)
        return ended_ ? 0 : -1;
    if (c == 0xc2)
        return byte(at + 1) == 0x85 ? 2 : 0;
    return byte(at + 1) == 0x80 && (byte(at + 2) == 0xa8 || byte(at + 2) == 0xa9) ? 3 : 0;
}

bool LineReader::readMore() {
    if (ended_)
        return false;
    // What lines have been handed out is no longer needed.
    buffer_.remove(0, start_);
    start_ = 0;
    const qsizetype kept = buffer_.size();
    buffer_.resize(kept + chunkBytes);
    ssize_t got;
    do {
        got = ::read(descriptor_, buffer_.data() + kept, size_t(chunkBytes));
    } while (got < 0 && errno == EINTR);
    // On end of file or a read error, the unused tail is cut off again; a negative count is
    // clamped to zero.
    buffer_.resize(kept + std::max<ssize_t>(got, 0));
    if (got <= 0)
        ended_ = true;
    return got > 0;
}

bool LineReader::next(Line& line) {
    for (;;) {
        qsizetype at = start_ + scanned_;
        int length = 0;
        const auto* const bytes = reinterpret_cast<const unsigned char*>(buffer_.constData());
        const qsizetype size = buffer_.size();
        for (; at < size; ++at) {
            // Nearly every byte is one that no line break starts with.
            const unsigned char c = bytes[at];
            const bool mayBreak = (c >= '\n' && c <= '\r') || c == 0xc2 || c == 0xe2;
            if (mayBreak && (length = breakAt(at)) != 0)
                break;
        }
        scanned_ = at - start_;
        if (length < 0) {
            readMore();
            continue;
        }
        if (length > 0) {
            const bool restOfSkippedLine = skipping_;
            // With a limit of 4 and "abcdef" found whole, the view is "abcd" and tooLong is true.
            line = {QByteArrayView(buffer_).sliced(start_, std::min(scanned_, maxLineBytes_)),
                    scanned_ > maxLineBytes_};
            start_ = at + length;
            scanned_ = 0;
            skipping_ = false;
            // This break ends a line whose first bytes were already returned, so its remainder is
            // dropped, not returned.
            if (restOfSkippedLine)
                continue;
            return true;
        }
        if (skipping_) {
            // Nothing buffered can belong to a kept line, so all of it is dropped; the buffer
            // stays bounded while a long line is passed over.
            start_ = buffer_.size();
            scanned_ = 0;
        } else if (scanned_ > maxLineBytes_) {
            // Too long to keep: its first bytes now, and the rest is passed over.
            line = {QByteArrayView(buffer_).sliced(start_, maxLineBytes_), true};
            skipping_ = true;
            return true;
        }
        if (ended_) {
            if (skipping_ || start_ >= buffer_.size())
                return false;
            // The last line of a file that ends without a break.
            line = {QByteArrayView(buffer_).sliced(start_), false};
            start_ = buffer_.size();
            scanned_ = 0;
            return true;
        }
        readMore();
    }
}
