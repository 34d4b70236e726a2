// One tab of the sessions pane: status dot, title and close button for one session.
//
// The pane makes a new item for every session each time the tabs change, so an item never
// follows its session by itself: it shows the state the session had when it was built or
// last recoloured.
#pragma once

#include <QColor>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QToolButton;
class Session;

class TabItemView : public QWidget {
    Q_OBJECT
public:
    explicit TabItemView(std::shared_ptr<Session> session, QWidget* parent = nullptr);

    const std::shared_ptr<Session>& session() const { return session_; }

    // The tab belongs to the pane's current session. A plain flag: the owner calls
    // updateColors() and update() after changing it.
    bool selected = false;

    // Left press selects; the close button and a middle-button release close.
    std::function<void()> onSelect;
    std::function<void()> onClose;

    // Dot, title colour and close button from the session's running flag, selected and
    // hovering.
    void updateColors();

    bool hovering() const { return hovering_; }
    QColor dotColor() const;
    // The fill of the rounded highlight, none when nothing is drawn.
    std::optional<QColor> highlightColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class Dot;
    class Title;

    void setHovering(bool hovering);

    const std::shared_ptr<Session> session_;
    Dot* dot_;
    Title* label_;
    QToolButton* closeButton_;
    bool hovering_ = false;
};
