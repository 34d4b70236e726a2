// Kelvo's one rule for trimming typed text: the tab and the Unicode space separators (the
// blank, the no-break space and the ideographic space among them); line breaks stay.
#pragma once

#include <QString>
#include <QStringView>

bool isTrimmableBlank(QChar c);

QString trimBlanks(const QString& text);
