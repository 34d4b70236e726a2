// Drives a whole Terminal the way a tab does, between the program's bytes: window sizes,
// selections and their text, links under Ctrl, keys, characters, mouse and focus in whatever
// modes the program set, paste, and the program's end. The byte 0xFE starts a command (the
// next byte says which, the ones after give its arguments); other bytes are the program's
// output, fed in one piece up to the next command. The screen, the selection, the link under
// the pointer and the bytes sent to the program are checked after each step.
#include "EmulatorChecks.h"

#include "Terminal/Terminal.h"
#include "Terminal/TerminalLinks.h"
#include "Terminal/TerminalSelection.h"

namespace {

using fuzz::check;

constexpr char command = char(0xFE);
// Each resize of a large screen rewraps hundreds of lines: more would only slow the fuzzer.
constexpr int maxResizes = 8;
constexpr int keyCount = int(TerminalKey::KeypadEnter) + 1;

// The command's arguments: the bytes after it, zero when the input ends first.
class Arguments {
public:
    explicit Arguments(QByteArrayView& input)
        : input_(input) {}
    uchar next() {
        if (input_.isEmpty())
            return 0;
        const uchar byte = uchar(input_.front());
        input_ = input_.sliced(1);
        return byte;
    }
    QByteArrayView take(qsizetype count) {
        const QByteArrayView taken = input_.first(qMin(count, input_.size()));
        input_ = input_.sliced(taken.size());
        return taken;
    }

private:
    QByteArrayView& input_;
};

class Tab {
public:
    Tab() {
        QObject::connect(&emulator(), &TerminalEmulator::output,
                         [this](const QByteArray& bytes) { sent_ += bytes; });
    }

    TerminalEmulator& emulator() { return terminal_.emulator(); }

    void run(QByteArrayView input) {
        while (!input.isEmpty()) {
            if (input.front() != command) {
                qsizetype end = input.indexOf(command);
                if (end < 0)
                    end = input.size();
                terminal_.feed(input.first(end));
                input = input.sliced(end);
            } else {
                input = input.sliced(1);
                Arguments arguments(input);
                perform(arguments);
            }
            checkStep();
        }
        fuzz::readBack(emulator(), true);
        selection_.text(emulator());
    }

private:
    TerminalPoint pointAt(Arguments& arguments) {
        TerminalEmulator& e = emulator();
        const int index = arguments.next() * e.lineCount() / 256;
        return {e.firstLineNumber() + index, arguments.next() % (e.columns() + 1)};
    }

    void perform(Arguments& arguments) {
        TerminalEmulator& e = emulator();
        const uchar what = arguments.next();
        const TerminalModifiers modifiers = what >> 5;
        switch (what % 16) {
        case 0:
            if (++resizes_ <= maxResizes) {
                const int rows = fuzz::sideFromByte(arguments.next(), 64, 300);
                const int columns = fuzz::sideFromByte(arguments.next(), 160, 500);
                terminal_.resize({rows, columns, columns * 8, rows * 16});
                check(e.rows() == rows && e.columns() == columns, "the size asked for");
            }
            break;
        case 1:
            selection_.begin(pointAt(arguments), TerminalSelection::Unit(arguments.next() % 3), e);
            break;
        case 2:
            selection_.extend(pointAt(arguments), e);
            break;
        case 3:
            selection_.selectAll(e);
            break;
        case 4:
            selection_.clear();
            break;
        case 5: {
            const int index = arguments.next() * e.lineCount() / 256;
            checkLink(index, arguments.next() % e.columns());
            break;
        }
        case 6:
            e.sendKey(TerminalKey(arguments.next() % keyCount), modifiers);
            break;
        case 7: {
            const char32_t high = arguments.next();
            const char32_t low = arguments.next();
            const char32_t limit = arguments.next() % 2 ? 0x110000 : 0x80;
            e.sendCharacter((high << 8 | low) % limit, modifiers);
            break;
        }
        case 8:
            paste(QString::fromUtf8(arguments.take(arguments.next())));
            break;
        case 9: {
            const int row = arguments.next() % e.rows();
            const int column = arguments.next() % e.columns();
            e.mouseMove(row, column, modifiers);
            break;
        }
        case 10: {
            const int button = 1 + arguments.next() % 7;
            e.mouseButton(button, arguments.next() % 2, modifiers);
            break;
        }
        case 11:
            e.focusChanged(arguments.next() % 2);
            break;
        case 12:
            e.programEnded();
            break;
        default:
            terminal_.feed(arguments.take(1));
            break;
        }
    }

    void paste(const QString& text) {
        const bool bracketed = emulator().inputModes().bracketedPaste;
        sent_.clear();
        emulator().paste(text);
        if (!bracketed || text.isEmpty())
            return;
        // The pasted text can never end the bracket early.
        check(sent_.startsWith("\x1b[200~") && sent_.endsWith("\x1b[201~"), "paste bracketed");
        check(sent_.count("\x1b[201~") == 1, "one end of paste");
    }

    void checkLink(int index, int column) {
        const std::optional<TerminalLink> link = linkAt(emulator(), index, column);
        if (!link)
            return;
        check(link->covers(index, column), "the link covers the cell under the pointer");
        check(link->startIndex >= 0 && link->endIndex < emulator().lineCount() &&
                  link->startColumn >= 0 && link->endColumn <= emulator().columns(),
              "the link inside the buffer");
        check(!link->url.isEmpty(), "a link has an address");
    }

    void checkStep() {
        TerminalEmulator& e = emulator();
        fuzz::readBack(e, false);
        check(!(selection_.end() < selection_.start()), "selection in order");
        const QString selected = selection_.text(e);
        check(selection_.isEmpty() ||
                  selected.size() <= qint64(e.lineCount()) * (e.columns() * 32 + 1),
              "selected text no longer than the buffer");
        sent_.clear();
    }

    Terminal terminal_;
    TerminalSelection selection_;
    QByteArray sent_;
    int resizes_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Tab tab;
    tab.run(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
