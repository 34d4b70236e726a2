// Sits in front of libvterm's parser and takes out of the byte stream what the emulator
// handles itself:
// - OSC strings, collected whole even when split over several reads (libvterm 0.1.4 drops
//   the first part of a string that spans two writes);
// - characters whose UTF-8 bytes are split over two reads, which libvterm 0.1.4 garbles:
//   they are held back until whole;
// - device-attributes requests, which Kelvo answers with its own identity;
// - the faint attribute (SGR 2 and its resets), which libvterm's pen does not carry;
// - APC, PM and SOS strings, which mean nothing here and are dropped.
// DCS strings are collected too and handed on in one piece. Everything else passes through
// unchanged and in order.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

class ControlSequenceFilter {
public:
    class Sink {
    public:
        virtual void passThrough(QByteArrayView bytes) = 0;
        // A request CSI c / CSI 0 c (primary) or CSI > c / CSI > 0 c (secondary).
        virtual void deviceAttributes(bool secondary) = 0;
        // Called after the SGR sequence that set or cleared it has been passed on.
        virtual void faint(bool on) = 0;
        // The text between "ESC ]" and its terminator.
        virtual void operatingSystemCommand(QByteArrayView content) = 0;

    protected:
        ~Sink() = default;
    };

    // Longer strings are dropped whole rather than handed on cut.
    static constexpr qsizetype maxStringLength = 16 * 1024;

    explicit ControlSequenceFilter(Sink& sink);

    void feed(QByteArrayView bytes);
    // Whether the program switched to 8-bit controls (ESC SP G) since the last reset.
    bool eightBitControls() const { return eightBit_; }

    // The net effect of an SGR parameter list on the faint attribute, if any.
    static std::optional<bool> faintChange(QByteArrayView parameters);

private:
    enum class State { Ground, Escape, Csi, Osc, Dcs, Ignored, StringEscape };
    enum class StringKind { Osc, Dcs, Ignored };

    void finishSequence(const char* end, bool drop);
    void finishCsi(char final, const char* end);
    void finishString();
    void beginString(StringKind kind, const char* next);

    Sink& sink_;
    State state_ = State::Ground;
    StringKind stringKind_ = StringKind::Osc;
    bool eightBit_ = false;

    // Bytes of an escape or control sequence begun in an earlier read, held back until its
    // end shows whether it passes on or is taken out.
    QByteArray held_;
    const char* sequenceStart_ = nullptr; // in the current read; null when it began earlier
    const char* runStart_ = nullptr;

    // Emptied with resize(0), which keeps the storage; clear() would free it every sequence.
    QByteArray escapeIntermediates_;
    QByteArray csiParameters_;
    char csiLeader_ = 0;
    bool csiIntermediate_ = false;
    bool sequenceCut_ = false; // its start was passed on already: it can no longer be taken out

    QByteArray partialCharacter_; // the start of a UTF-8 sequence at the end of a read
    QByteArray string_;
    bool stringOverflow_ = false;
};
