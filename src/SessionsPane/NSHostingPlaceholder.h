// The sessions pane's empty state: a terminal symbol, the double-click hint and the keys
// of the three File menu commands that open something. Made once, never changes.
#pragma once

#include <QWidget>

class NSHostingPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit NSHostingPlaceholder(QWidget* parent = nullptr);

    // "<add host key> 添加主机　·　<local terminal key> 本地终端　·　<quick connect key> 快速连接"
    static QString hintText();
};
