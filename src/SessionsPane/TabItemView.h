// One tab of the sessions pane: status dot, title and close button for one session.
//
// An item lives as long as its session's tab. Its dot follows the session's state changes;
// the pane marks the item of the current session.
#pragma once

#include <QColor>
#include <QWidget>
#include <memory>
#include <optional>

class QToolButton;
class Session;

class TabItemView : public QWidget {
    Q_OBJECT
public:
    explicit TabItemView(std::shared_ptr<Session> session, QWidget* parent = nullptr);

    const std::shared_ptr<Session>& session() const { return session_; }

    // The tab belongs to the pane's current session.
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    bool hovering() const { return hovering_; }
    QColor dotColor() const;
    // The fill of the rounded highlight, none when nothing is drawn.
    std::optional<QColor> highlightColor() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    // A left press.
    void selectRequested();
    // The close button, or a middle-button release.
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class Dot;
    class Title;

    // Dot, title colour and close button from the session's running flag, selected and
    // hovering.
    void updateColors();
    void setHovering(bool hovering);

    const std::shared_ptr<Session> session_;
    Dot* dot_;
    Title* label_;
    QToolButton* closeButton_;
    bool selected_ = false;
    bool hovering_ = false;
};
