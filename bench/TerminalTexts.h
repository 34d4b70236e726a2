// The texts the terminal benchmarks pour through a terminal, generated: the same bytes on every
// run, about `size` bytes each, lines ending in "\n" as a program writes them.
#pragma once

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>
#include <QtMath>

#include <algorithm>
#include <vector>

namespace TerminalTexts {

// Log lines in plain ASCII.
inline QByteArray plain(qsizetype size) {
    QByteArray text;
    text.reserve(size + 256);
    for (int i = 0; text.size() < size; ++i) {
        text += "2024-05-" + QByteArray::number(i % 28 + 10) + " INFO worker[" +
                QByteArray::number(i % 97) + "]: request " + QByteArray::number(i) +
                " handled in 12ms, status=200 path=/api/v1/items?page=3\n";
    }
    return text;
}

// The same log lines with colours and bold, as programs colour their logs.
inline QByteArray coloured(qsizetype size) {
    QByteArray text;
    text.reserve(size + 256);
    for (int i = 0; text.size() < size; ++i) {
        text += "\x1b[32m2024-05-" + QByteArray::number(i % 28 + 10) +
                "\x1b[0m \x1b[1;34mINFO\x1b[0m worker[" + QByteArray::number(i % 97) +
                "]: request " + QByteArray::number(i) +
                " handled in 12ms, status=200 path=/api/v1/items?page=3\n";
    }
    return text;
}

// One Chinese sentence of about thirty characters, over and over, with a coloured number.
inline QByteArray chineseSentence(qsizetype size) {
    QByteArray text;
    text.reserve(size + 256);
    for (int i = 0; text.size() < size; ++i) {
        text += "\x1b[36m" + QByteArray::number(i) +
                "\x1b[0m 终端模拟器正在处理中文文本，每一行都包含宽字符和标点。"
                "连接已断开 会话已结束 \x1b[1m粗体\x1b[0m\n";
    }
    return text;
}

// Chinese text with the variety of real prose: characters of the unified block drawn with
// Zipf's law from `alphabet` of them (a few hundred make most of the text, thousands appear),
// Chinese punctuation between phrases, now and then an ASCII word, lines of uneven length.
inline QByteArray chineseProse(qsizetype size, int alphabet = 8000) {
    QRandomGenerator random(7);
    // Which character each rank is: the unified block in a fixed shuffled order.
    std::vector<char32_t> byRank(20000);
    for (int i = 0; i < int(byRank.size()); ++i)
        byRank[size_t(i)] = char32_t(0x4E00 + i);
    for (int i = int(byRank.size()) - 1; i > 0; --i)
        std::swap(byRank[size_t(i)], byRank[size_t(random.bounded(i + 1))]);
    std::vector<double> cumulative(static_cast<size_t>(alphabet));
    double total = 0;
    for (int rank = 0; rank < alphabet; ++rank)
        cumulative[size_t(rank)] = total += 1.0 / (rank + 1);
    const auto character = [&] {
        const double at = random.generateDouble() * total;
        const auto rank =
            std::lower_bound(cumulative.begin(), cumulative.end(), at) - cumulative.begin();
        return QString::fromUcs4(&byRank[size_t(rank)], 1);
    };
    const QString punctuation = QStringLiteral("，，，。、；：？！“”");
    QByteArray text;
    text.reserve(size + 256);
    while (text.size() < size) {
        QString line;
        const int length = random.bounded(10, 70);
        for (int i = 0; i < length; ++i) {
            line += character();
            if (random.bounded(9) == 0)
                line += punctuation.at(random.bounded(int(punctuation.size())));
            if (random.bounded(40) == 0)
                line += QStringLiteral(" SSH ");
        }
        text += line.toUtf8() + '\n';
    }
    return text;
}

// Lines of `width` wide characters drawn evenly from the first `alphabet` of the unified
// block, nothing else.
inline QByteArray chineseUniform(qsizetype size, int alphabet, int width = 60) {
    QRandomGenerator random(1);
    QByteArray text;
    text.reserve(size + 256);
    while (text.size() < size) {
        QString line;
        for (int i = 0; i < width; ++i)
            line += QChar(char16_t(0x4E00 + random.bounded(alphabet)));
        text += line.toUtf8() + '\n';
    }
    return text;
}

// Full-screen frames as a monitor (top, htop) draws them: home, every row rewritten in a few
// colours, the figures changing from frame to frame.
inline QByteArray frames(qsizetype size, int columns, int rows) {
    QByteArray text = "\x1b[?1049h\x1b[2J";
    text.reserve(size + 4096);
    for (int frame = 0; text.size() < size; ++frame) {
        text += "\x1b[H\x1b[7m PID USER      PR  NI    VIRT    RES  %CPU %MEM     TIME+ COMMAND";
        text += QByteArray(qMax(0, columns - 66), ' ') + "\x1b[0m";
        for (int row = 1; row < rows; ++row) {
            QByteArray line =
                QByteArray::number(1000 + row * 7).rightJustified(5) +
                " \x1b[33mkelvo\x1b[0m    20   0 " +
                QByteArray::number((frame * 37 + row * 101) % 900000).rightJustified(7) + "  " +
                QByteArray::number((frame * 13 + row) % 100).rightJustified(3) + ".\x1b[1m" +
                QByteArray::number((frame + row) % 10) + "\x1b[0m  0.4   1:0" +
                QByteArray::number(row % 10) + ".00 \x1b[32mprocess-" + QByteArray::number(row) +
                "\x1b[0m";
            text += "\x1b[" + QByteArray::number(row + 1) + ";1H" + line + "\x1b[K";
        }
    }
    return text + "\x1b[?1049l";
}

// Log lines scrolling in a region below a fixed top row and above a fixed bottom row, as an
// editor's or a pager's status lines stay while the text between them moves.
inline QByteArray scrollRegion(qsizetype size, int rows) {
    const QByteArray bottom = QByteArray::number(rows - 1);
    QByteArray text = "\x1b[2J\x1b[1;1H\x1b[7m status \x1b[0m\x1b[" + QByteArray::number(rows) +
                      ";1H-- INSERT --\x1b[2;" + bottom + "r\x1b[" + bottom + ";1H";
    text.reserve(size + 256);
    for (int i = 0; text.size() < size; ++i) {
        text += "\x1b[32m" + QByteArray::number(i) +
                "\x1b[0m request handled in 12ms, status=200 " +
                "path=/api/v1/items?page=" + QByteArray::number(i % 50) + "\n";
    }
    return text + "\x1b[r";
}

// What `seq 1 N` prints: many short lines.
inline QByteArray seq(qsizetype size) {
    QByteArray text;
    text.reserve(size + 32);
    for (int i = 1; text.size() < size; ++i)
        text += QByteArray::number(i) + '\n';
    return text;
}

} // namespace TerminalTexts
