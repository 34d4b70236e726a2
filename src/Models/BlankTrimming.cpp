/*
 * Trims by scanning inward from both ends with the shared blank rule.
 */
#include "BlankTrimming.h"

bool isTrimmableBlank(QChar c) {
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimBlanks(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isTrimmableBlank(text[start]))
        ++start;
    // The end > start test stops the back scan on an all-blank text, which gives an empty string.
    while (end > start && isTrimmableBlank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}
