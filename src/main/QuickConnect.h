// Turns text typed into the search field into an ssh session's arguments and title.
#pragma once

#include <QString>
#include <QStringList>

struct QuickConnectTarget {
    QStringList args; // keep-alive pair first
    QString title;
};

// A single word "host:port" (port by the port-text rule, no "[" in the word) becomes
// "-p" port host; anything else is passed on word for word. The title is the last word,
// or the text itself when it holds no word.
QuickConnectTarget quickConnectTarget(const QString& text);
