/*
 * Drives HostEditorView through child widgets found by their object names. It checks how finalHost
 * trims fields and reads the port, and how the preview command is built and quoted. It checks when
 * saving is possible, the starting state and the layout under several styles, palettes and font
 * sizes. It checks the texts, and that cancelling or confirming hands over exactly one result. It
 * also covers the group menu, the note's growth and the key picker. Form owns a shown view and
 * records every result its completion receives. Look changes the application's style, palette and
 * font and restores them when it is destroyed.
 */
#include "DarkPalette.h"
#include "KelvoTest.h"

#include "HostEditor/HostEditorRules.h"
#include "HostEditor/HostEditorView.h"
#include "HostEditor/NoteEdit.h"
#include "HostEditor/PreviewLabel.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QToolButton>
#include <memory>

using Result = std::optional<HostEntry>;

namespace {

// A shown form together with every result it handed to its completion.
struct Form {
    // The completion captures this, so a Form must stay where it was built. results is declared
    // before view, so it is built first and destroyed last, and still exists while the view is
    // being destroyed.
    explicit Form(const HostEntry& host = {}, const QStringList& groups = {}, bool isNew = true)
        : view(std::make_unique<HostEditorView>(host, groups, isNew,
                                                [this](const Result& r) { results.append(r); })) {
        // Showing the view makes visibility and geometry checks meaningful.
        view->show();
    }

    // Q_ASSERT is compiled out in release builds, where a missing name would give a null pointer.
    QLineEdit* field(const char* name) const {
        auto* edit = view->findChild<QLineEdit*>(QLatin1String(name));
        Q_ASSERT(edit);
        return edit;
    }
    QPushButton* button(const char* name) const {
        auto* b = view->findChild<QPushButton*>(QLatin1String(name));
        Q_ASSERT(b);
        return b;
    }

    QList<Result> results;
    std::unique_ptr<HostEditorView> view;
};

// Builds a default host with one string member set through a pointer to member, for example
// hostWith(&HostEntry::jumpHost, "bastion").
HostEntry hostWith(QString HostEntry::*field, const QString& value) {
    HostEntry host;
    host.*field = value;
    return host;
}

QRect rectIn(const QWidget* widget, const QWidget* ancestor) {
    // Maps the widget's origin into the ancestor's coordinates; the size is kept as it is.
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

// The frame of the section that holds a field.
const QWidget* sectionOf(const QWidget* field) {
    // Climbs from the field until a widget whose own layout is a QFormLayout, stopping at the
    // top-level widget if none has one.
    const QWidget* section = field;
    while (section->parentWidget() && !qobject_cast<QFormLayout*>(section->layout()))
        section = section->parentWidget();
    return section;
}

// A style, palette and font for the whole application while it lives.
struct Look {
    // The current font, palette and style name are saved before anything changes. Only the point
    // size of the font is replaced.
    Look(const QString& style, bool dark, qreal pointSize)
        : font_(QApplication::font())
        , palette_(QApplication::palette())
        , style_(QApplication::style()->name()) {
        QApplication::setStyle(QStyleFactory::create(style));
        if (dark)
            QApplication::setPalette(kelvo::test::darkPalette());
        QFont font = font_;
        font.setPointSizeF(pointSize);
        QApplication::setFont(font);
    }
    // setStyle takes ownership of the style it is given, so the previous style is created again
    // from its name.
    ~Look() {
        QApplication::setStyle(QStyleFactory::create(style_));
        QApplication::setPalette(palette_);
        QApplication::setFont(font_);
    }

private:
    QFont font_;
    QPalette palette_;
    QString style_;
};

} // namespace

class HostEditorViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void finalHostFromTypedFields_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("expectedHost");
        QTest::addColumn<QString>("expectedUser");
        QTest::addColumn<QString>("expectedGroup");
        QTest::addColumn<qint64>("expectedPort");

        const QString s = QStringLiteral("srv1");
        const QString r = QStringLiteral("root");
        const QString g = QStringLiteral("prod");
        QTest::newRow("as typed") << s << r << g << "2222" << s << r << g << qint64(2222);
        // Space around the value is trimmed from host, user, group and port.
        QTest::newRow("spaces around") << " srv1 "
                                       << "  root"
                                       << "prod "
                                       << " 2222 " << s << r << g << qint64(2222);
        // Tab, no-break space, ideographic space and em space are trimmed like ordinary spaces.
        QTest::newRow("tabs and space separators") << "\tsrv1\u3000"
                                                   << "\u00a0root\t"
                                                   << "\u2003prod"
                                                   << "\t22\u3000" << s << r << g << qint64(22);
        // Line breaks are not trimmed from the text fields.
        QTest::newRow("line breaks stay") << "srv1\n"
                                          << "\nroot"
                                          << "prod\r\n"
                                          << "22"
                                          << "srv1\n"
                                          << "\nroot"
                                          << "prod\r\n"
                                          << qint64(22);
        QTest::newRow("inner space stays") << "s rv"
                                           << "ro ot"
                                           << "my group"
                                           << "22"
                                           << "s rv"
                                           << "ro ot"
                                           << "my group" << qint64(22);
        // The port is read as signed decimal. A leading plus and leading zeros are accepted, so
        // 070 gives 70.
        QTest::newRow("22") << s << r << g << "22" << s << r << g << qint64(22);
        QTest::newRow("+22") << s << r << g << "+22" << s << r << g << qint64(22);
        QTest::newRow("022") << s << r << g << "022" << s << r << g << qint64(22);
        QTest::newRow("070 is decimal") << s << r << g << "070" << s << r << g << qint64(70);
        // Values outside the usual port range, such as -1, 0 and 99999, are kept as typed.
        QTest::newRow("-1") << s << r << g << "-1" << s << r << g << qint64(-1);
        QTest::newRow("0") << s << r << g << "0" << s << r << g << qint64(0);
        QTest::newRow("99999") << s << r << g << "99999" << s << r << g << qint64(99999);
        // Any port text that can't be read falls back to 22. This covers empty text, letters, an
        // inner space, a lone or doubled sign, non-ASCII digits, and a trailing line break, which
        // is not trimmed.
        QTest::newRow("empty") << s << r << g << "" << s << r << g << qint64(22);
        QTest::newRow("spaces only") << s << r << g << "   " << s << r << g << qint64(22);
        QTest::newRow("abc") << s << r << g << "abc" << s << r << g << qint64(22);
        QTest::newRow("22a") << s << r << g << "22a" << s << r << g << qint64(22);
        QTest::newRow("2 2") << s << r << g << "2 2" << s << r << g << qint64(22);
        QTest::newRow("sign alone") << s << r << g << "-" << s << r << g << qint64(22);
        QTest::newRow("two signs") << s << r << g << "+-1" << s << r << g << qint64(22);
        QTest::newRow("other digits") << s << r << g << "\u0662\u0662" << s << r << g << qint64(22);
        QTest::newRow("line break not trimmed") << s << r << g << "22\n"
                                                << s << r << g << qint64(22);
        // The qint64 limits are accepted exactly; one past the maximum falls back to 22.
        QTest::newRow("largest") << s << r << g << "9223372036854775807" << s << r << g
                                 << std::numeric_limits<qint64>::max();
        QTest::newRow("smallest") << s << r << g << "-9223372036854775808" << s << r << g
                                  << std::numeric_limits<qint64>::min();
        QTest::newRow("beyond 64 bits")
            << s << r << g << "9223372036854775808" << s << r << g << qint64(22);
        QTest::newRow("far beyond 64 bits")
            << s << r << g << "99999999999999999999" << s << r << g << qint64(22);
    }

    void finalHostFromTypedFields() {
        QFETCH(QString, host);
        QFETCH(QString, user);
        QFETCH(QString, group);
        QFETCH(QString, port);
        Form form;
        form.field("host")->setText(host);
        form.field("user")->setText(user);
        form.field("group")->setText(group);
        form.field("port")->setText(port);

        // finalHost reads the fields as they stand, without confirming.
        const HostEntry result = form.view->finalHost();
        QTEST(result.host, "expectedHost");
        QTEST(result.user, "expectedUser");
        QTEST(result.group, "expectedGroup");
        QTEST(result.port, "expectedPort");
    }

    // Only host, user, group and port are trimmed. The other fields and the note keep their
    // spaces, and the id comes from the starting host.
    void otherFieldsKeepTheirSpaces() {
        HostEntry original;
        Form form(original);
        const QString padded = QStringLiteral(" keep me\t");
        for (const char* name :
             {"name", "identityFile", "jumpHost", "startupCommand", "extraArgs", "host"})
            form.field(name)->setText(padded);
        form.view->findChild<QPlainTextEdit*>(QStringLiteral("note"))->setPlainText(padded);

        const HostEntry result = form.view->finalHost();
        QCOMPARE(result.id, original.id);
        QCOMPARE(result.name, padded);
        QCOMPARE(result.identityFile, padded);
        QCOMPARE(result.jumpHost, padded);
        QCOMPARE(result.startupCommand, padded);
        QCOMPARE(result.extraArgs, padded);
        QCOMPARE(result.note, padded);
        QCOMPARE(result.host, QStringLiteral("keep me"));
    }

    void typedKeysReachTheRecord() {
        Form form;
        // keyClicks types real key events rather than calling setText. A new host's port field
        // starts as 22, so typing an a gives 22a, which reads back as 22.
        QTest::keyClicks(form.field("host"), QStringLiteral(" srv1 "));
        QTest::keyClicks(form.field("port"), QStringLiteral("a"));
        QCOMPARE(form.field("port")->text(), QStringLiteral("22a"));
        QCOMPARE(form.view->finalHost().host, QStringLiteral("srv1"));
        QCOMPARE(form.view->finalHost().port, 22);
        // Port 22 and an empty user add nothing to the command.
        QCOMPARE(form.view->previewCommand(), QStringLiteral("ssh srv1"));
    }

    void preview_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("identityFile");
        QTest::addColumn<QString>("jumpHost");
        QTest::addColumn<QString>("expected");

        // The expected command for a key under ~ uses the real home path.
        const QString home = QDir::homePath();
        QTest::newRow("host only") << "srv1"
                                   << ""
                                   << "22"
                                   << ""
                                   << ""
                                   << "ssh srv1";
        QTest::newRow("user and port") << "srv1"
                                       << "root"
                                       << "2222"
                                       << ""
                                       << ""
                                       << "ssh -p 2222 root@srv1";
        // The preview uses the trimmed and parsed values, not the raw text.
        QTest::newRow("as saved, not as typed") << " srv1 "
                                                << " root "
                                                << " +2222 "
                                                << ""
                                                << ""
                                                << "ssh -p 2222 root@srv1";
        QTest::newRow("unreadable port is 22") << "srv1"
                                               << ""
                                               << "abc"
                                               << ""
                                               << ""
                                               << "ssh srv1";
        // Every port other than 22 is written with -p, even a negative one.
        QTest::newRow("negative port") << "srv1"
                                       << ""
                                       << "-1"
                                       << ""
                                       << ""
                                       << "ssh -p -1 srv1";
        // A value with a space is wrapped in single quotes.
        QTest::newRow("key with a space") << "srv1"
                                          << ""
                                          << "22"
                                          << "/keys/my key"
                                          << ""
                                          << "ssh -i '/keys/my key' srv1";
        // A leading ~ in the key path is expanded to the home path, which here needs no quotes.
        QTest::newRow("key under ~") << "srv1"
                                     << ""
                                     << "22"
                                     << "~/.ssh/id_ed25519"
                                     << ""
                                     << "ssh -i " + home + "/.ssh/id_ed25519 srv1";
        QTest::newRow("jump host with a space") << "srv1"
                                                << ""
                                                << "22"
                                                << ""
                                                << "a b"
                                                << "ssh -J 'a b' srv1";
        // A host starting with a dash comes after --, so ssh can't read it as an option. With a
        // user, the -- goes before user@host.
        QTest::newRow("host begins with a dash") << "-V"
                                                 << ""
                                                 << "22"
                                                 << ""
                                                 << ""
                                                 << "ssh -- -V";
        QTest::newRow("user begins with a dash") << "srv1"
                                                 << "-oProxyCommand=x"
                                                 << "2222"
                                                 << ""
                                                 << ""
                                                 << "ssh -p 2222 -- -oProxyCommand=x@srv1";
        // With no host, or a host made only of white space, the preview is empty.
        QTest::newRow("no host") << ""
                                 << "root"
                                 << "2222"
                                 << ""
                                 << ""
                                 << "";
        QTest::newRow("host of spaces") << " \t\u3000"
                                        << "root"
                                        << "22"
                                        << ""
                                        << ""
                                        << "";
    }

    void preview() {
        QFETCH(QString, host);
        QFETCH(QString, user);
        QFETCH(QString, port);
        QFETCH(QString, identityFile);
        QFETCH(QString, jumpHost);
        QFETCH(QString, expected);
        Form form;
        form.field("host")->setText(host);
        form.field("user")->setText(user);
        form.field("port")->setText(port);
        form.field("identityFile")->setText(identityFile);
        form.field("jumpHost")->setText(jumpHost);

        QCOMPARE(form.view->previewCommand(), expected);
        QCOMPARE(form.view->findChild<PreviewLabel*>(QStringLiteral("preview"))->fullText(),
                 expected);
        // No keep-alive option appears in any expected command.
        QVERIFY(!expected.contains(QStringLiteral("ServerAliveInterval")));
    }

    // The label shows markup literally, and the host is single-quoted because of its angle
    // brackets.
    void previewIsPlainText() {
        Form form;
        form.field("host")->setText(QStringLiteral("<b>srv</b>"));
        auto* label = form.view->findChild<PreviewLabel*>(QStringLiteral("preview"));
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->fullText(), QStringLiteral("ssh '<b>srv</b>'"));
    }

    void canSave_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("expected");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("spaces") << "   " << false;
        QTest::newRow("tab and space separators") << "\t\u00a0\u3000" << false;
        QTest::newRow("name") << "srv1" << true;
        QTest::newRow("padded name") << "  srv1  " << true;
        // canSave ignores the same white space as the trimming, but a lone line break counts as
        // content. Both the confirm button's state and whether the preview is empty follow
        // canSave.
        QTest::newRow("line break is not white space here") << "\n" << true;
    }

    void canSave() {
        QFETCH(QString, host);
        QFETCH(bool, expected);
        Form form;
        form.field("host")->setText(host);
        QCOMPARE(form.view->canSave(), expected);
        QCOMPARE(form.button("confirm")->isEnabled(), expected);
        QCOMPARE(form.view->previewCommand().isEmpty(), !expected);
    }

    void startingPortText_data() {
        QTest::addColumn<qint64>("port");
        QTest::addColumn<QString>("text");
        QTest::newRow("default") << qint64(22) << "22";
        QTest::newRow("custom") << qint64(2222) << "2222";
        QTest::newRow("negative") << qint64(-1) << "-1";
        QTest::newRow("above 65535") << qint64(99999) << "99999";
    }

    // A starting port is shown as its number and read back unchanged, including values outside the
    // usual range.
    void startingPortText() {
        QFETCH(qint64, port);
        HostEntry host;
        host.port = port;
        Form form(host);
        QTEST(form.field("port")->text(), "text");
        QCOMPARE(form.view->finalHost().port, port);
    }

    void startingFieldsShowTheHost() {
        HostEntry host;
        host.name = QStringLiteral("web");
        host.host = QStringLiteral("10.0.0.1");
        host.note = QStringLiteral("line one\nline two");
        Form form(host, {}, false);
        QCOMPARE(form.field("name")->text(), host.name);
        QCOMPARE(form.field("host")->text(), host.host);
        QCOMPARE(form.view->findChild<QPlainTextEdit*>(QStringLiteral("note"))->toPlainText(),
                 host.note);
        // A host opened and left untouched comes back equal to the one that was given.
        QCOMPARE(form.view->finalHost(), host);
    }

    // The advanced section starts open when jump host, startup command or extra arguments is
    // non-empty, where even a single space counts; the identity file doesn't count.
    void startingAdvancedState_data() {
        QTest::addColumn<HostEntry>("host");
        QTest::addColumn<bool>("expanded");
        QTest::newRow("nothing advanced") << HostEntry{} << false;
        QTest::newRow("jump host") << hostWith(&HostEntry::jumpHost, "bastion") << true;
        QTest::newRow("startup command") << hostWith(&HostEntry::startupCommand, "ls") << true;
        QTest::newRow("extra arguments only") << hostWith(&HostEntry::extraArgs, "-v") << true;
        QTest::newRow("a space counts as filled") << hostWith(&HostEntry::extraArgs, " ") << true;
        QTest::newRow("other fields do not count")
            << hostWith(&HostEntry::identityFile, "~/.ssh/id") << false;
    }

    void startingAdvancedState() {
        QFETCH(HostEntry, host);
        QFETCH(bool, expanded);
        Form form(host);
        QCOMPARE(form.view->showsAdvanced(), expanded);
        QCOMPARE(form.field("jumpHost")->isVisible(), expanded);
        // The window is 480 wide, and its height depends on whether the section is open; the two
        // heights are pinned to 590 and 470.
        QCOMPARE(form.view->size(), QSize(480, expanded ? HostEditorView::expandedHeight
                                                        : HostEditorView::collapsedHeight));
        QCOMPARE(HostEditorView::expandedHeight, 590);
        QCOMPARE(HostEditorView::collapsedHeight, 470);
    }

    // Collapsing hides the advanced fields but keeps their values, so both the preview and the
    // saved result still carry the jump host.
    void collapsingKeepsAdvancedFields() {
        HostEntry host;
        host.host = QStringLiteral("srv1");
        host.jumpHost = QStringLiteral("bastion");
        Form form(host, {}, false);
        auto* header = form.view->findChild<QToolButton*>(QStringLiteral("advanced"));
        // Pins the header's text to the expected label.
        QCOMPARE(header->text(), QStringLiteral("高级"));

        QTest::mouseClick(header, Qt::LeftButton);
        QVERIFY(!form.view->showsAdvanced());
        QVERIFY(!form.field("jumpHost")->isVisible());
        QCOMPARE(form.view->height(), 470);
        QCOMPARE(form.view->previewCommand(), QStringLiteral("ssh -J bastion srv1"));

        form.button("confirm")->click();
        QCOMPARE(form.results.size(), 1);
        QCOMPARE(form.results.first()->jumpHost, QStringLiteral("bastion"));

        QTest::mouseClick(header, Qt::LeftButton);
        QVERIFY(form.view->showsAdvanced());
        QCOMPARE(form.view->height(), 590);
    }

    // Makes 24 rows: 2 styles, light and dark palettes, 3 point sizes, and a collapsed and an
    // expanded section.
    void everythingShowsWithoutScrolling_data() {
        QTest::addColumn<QString>("style");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<qreal>("pointSize");
        QTest::addColumn<bool>("advanced");
        for (const char* style : {"Fusion", "Windows"}) {
            for (bool dark : {false, true}) {
                for (qreal size : {9.0, 11.0, 13.0}) {
                    for (bool advanced : {false, true}) {
                        QTest::addRow("%s %s %gpt %s", style, dark ? "dark" : "light", size,
                                      advanced ? "expanded" : "collapsed")
                            << QString::fromLatin1(style) << dark << size << advanced;
                    }
                }
            }
        }
    }

    void everythingShowsWithoutScrolling() {
        QFETCH(QString, style);
        QFETCH(bool, dark);
        QFETCH(qreal, pointSize);
        QFETCH(bool, advanced);
        // Look lasts until the end of the test, then puts the application's look back.
        Look look(style, dark, pointSize);
        HostEntry host;
        host.host = QStringLiteral("srv1");
        host.jumpHost = advanced ? QStringLiteral("bastion") : QString();
        // A four-line note in Chinese, which uses a fallback font with taller lines.
        host.note = QStringLiteral("第一行\n第二行\n第三行\n第四行");
        Form form(host);
        // The window must be exposed before its geometry is final.
        QVERIFY(QTest::qWaitForWindowExposed(form.view.get()));
        HostEditorView* view = form.view.get();

        const int usualHeight =
            advanced ? HostEditorView::expandedHeight : HostEditorView::collapsedHeight;
        // The width is fixed, while the height may grow past its usual value but never falls short
        // of it.
        QCOMPARE(view->width(), HostEditorView::formWidth);
        QVERIFY(view->height() >= usualHeight);
        auto* scroll = view->findChild<QScrollArea*>();
        // Everything fits, so the scroll area shows no vertical scroll bar.
        QVERIFY(!scroll->verticalScrollBar()->isVisible());

        // The note shows whole, all four lines, above the preview.
        auto* note = view->findChild<NoteEdit*>(QStringLiteral("note"));
        QCOMPARE(note->visibleLines(), 4);
        QCOMPARE(note->verticalScrollBar()->maximum(), 0);
        const QRect noteArea = rectIn(note, view);
        const QRect previewArea = rectIn(view->findChild<PreviewLabel*>("preview"), view);
        QVERIFY(view->rect().contains(noteArea));
        QVERIFY(noteArea.bottom() < previewArea.top());
        // Grown past its usual height, the form has nothing left over.
        if (view->height() > usualHeight) {
            const QRect noteSection = rectIn(sectionOf(note), view);
            // The gap between the bottom of the note's section and the top of the preview is at
            // most 24 pixels.
            QVERIFY2(previewArea.top() - noteSection.bottom() <= 24,
                     qPrintable(QStringLiteral("%1 px between the note and the preview")
                                    .arg(previewArea.top() - noteSection.bottom())));
        }
    }

    void noBandAboveTheButtons_data() {
        QTest::addColumn<bool>("advanced");
        QTest::newRow("collapsed") << false;
        QTest::newRow("expanded") << true;
    }

    void noBandAboveTheButtons() {
        QFETCH(bool, advanced);
        Form form(hostWith(&HostEntry::jumpHost, advanced ? QStringLiteral("bastion") : QString()));
        QVERIFY(QTest::qWaitForWindowExposed(form.view.get()));
        HostEditorView* view = form.view.get();
        auto* note = view->findChild<NoteEdit*>(QStringLiteral("note"));
        auto* preview = view->findChild<PreviewLabel*>("preview");
        const QRect noteSection = rectIn(sectionOf(note), view);
        const QRect previewArea = rectIn(preview, view);
        const QRect cancel = rectIn(form.button("cancel"), view);
        const QRect confirm = rectIn(form.button("confirm"), view);

        // Runs the same gap check under the default look.
        QVERIFY2(previewArea.top() - noteSection.bottom() <= 24,
                 qPrintable(QStringLiteral("%1 px between the note and the preview")
                                .arg(previewArea.top() - noteSection.bottom())));
        // The preview has a line of its own, the width of the form, above the buttons.
        QCOMPARE(previewArea.left(), 20);
        // right() is width minus 1, so this leaves a 20-pixel margin on the right, matching the 20
        // on the left.
        QCOMPARE(previewArea.right(), view->width() - 1 - 20);
        QVERIFY(previewArea.bottom() < cancel.top());
        QCOMPARE(confirm.right(), view->width() - 1 - 20);
        QVERIFY(cancel.right() < confirm.left());
        // 14 pixels are left below the confirm button.
        QCOMPARE(view->height() - 1 - confirm.bottom(), 14);
    }

    void shortPreviewShowsWhole() {
        HostEntry host;
        host.host = QStringLiteral("db1.example.com");
        host.user = QStringLiteral("deploy");
        host.port = 2222;
        host.jumpHost = QStringLiteral("bastion");
        Form form(host);
        QVERIFY(QTest::qWaitForWindowExposed(form.view.get()));
        auto* preview = form.view->findChild<PreviewLabel*>("preview");
        // text is what the label shows; for a command that fits it equals the full command.
        QCOMPARE(preview->text(), preview->fullText());
        QVERIFY(!preview->text().isEmpty());
    }

    void fieldsOfEverySectionLineUp() {
        Form form(hostWith(&HostEntry::jumpHost, QStringLiteral("bastion")));
        QVERIFY(QTest::qWaitForWindowExposed(form.view.get()));
        HostEditorView* view = form.view.get();
        // Every field, across all sections, and the note start at the name field's left edge.
        const int left = rectIn(form.field("name"), view).left();
        for (const char* name : {"group", "host", "port", "user", "identityFile", "jumpHost",
                                 "startupCommand", "extraArgs"})
            QCOMPARE(rectIn(form.field(name), view).left(), left);
        QCOMPARE(rectIn(view->findChild<NoteEdit*>(QStringLiteral("note")), view).left(), left);
    }

    void longValuesOpenAtTheirBeginning() {
        // The value is far longer than any field is wide.
        const QString long_ =
            QStringLiteral("a-very-long-value-that-does-not-fit-in-its-field-") + QString(80, u'x');
        HostEntry host;
        for (QString HostEntry::*field :
             {&HostEntry::name, &HostEntry::group, &HostEntry::host, &HostEntry::user,
              &HostEntry::identityFile, &HostEntry::jumpHost, &HostEntry::startupCommand,
              &HostEntry::extraArgs})
            host.*field = long_;
        // The note holds 8 lines of that value, more than it shows.
        host.note = QStringList(8, long_).join(u'\n');
        Form form(host, {}, false);
        QVERIFY(QTest::qWaitForWindowExposed(form.view.get()));
        for (const char* name : {"name", "group", "host", "user", "identityFile", "jumpHost",
                                 "startupCommand", "extraArgs"})
            QVERIFY2(form.field(name)->cursorPosition() == 0, name);
        // The field focused on opening keeps its whole value selected.
        QCOMPARE(form.field("name")->selectedText(), long_);
        // A value that fits keeps the cursor at its end, where typing goes on.
        QCOMPARE(form.field("port")->cursorPosition(), 2);
        auto* note = form.view->findChild<NoteEdit*>(QStringLiteral("note"));
        // The note opens scrolled to its top-left corner.
        QCOMPARE(note->verticalScrollBar()->value(), 0);
        QCOMPARE(note->horizontalScrollBar()->value(), 0);
    }

    void windowTitleSaysWhatTheEditorDoes_data() {
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("title");
        QTest::newRow("a new host") << true << QStringLiteral("添加主机");
        QTest::newRow("a saved host") << false << QStringLiteral("编辑主机");
    }

    void windowTitleSaysWhatTheEditorDoes() {
        QFETCH(bool, isNew);
        Form form(hostWith(&HostEntry::host, QStringLiteral("srv1")), {}, isNew);
        // The title depends only on isNew and is compared with the literal text.
        QTEST(form.view->windowTitle(), "title");
    }

    void confirmButtonTitle_data() {
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("title");
        QTest::newRow("new") << true << "添加";
        QTest::newRow("saved") << false << "保存";
    }

    void confirmButtonTitle() {
        QFETCH(bool, isNew);
        Form form(HostEntry{}, {}, isNew);
        // The confirm text depends on isNew, while the cancel text is the same either way.
        QTEST(form.button("confirm")->text(), "title");
        QCOMPARE(form.button("cancel")->text(), QStringLiteral("取消"));
    }

    void labelsAndPlaceholders_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("placeholder");
        QTest::newRow("name") << "name"
                              << "名称"
                              << "可选，例如 生产-web1";
        QTest::newRow("group") << "group"
                               << "分组"
                               << "可选";
        QTest::newRow("host") << "host"
                              << "主机"
                              << "IP 或域名";
        QTest::newRow("port") << "port"
                              << "端口"
                              << "22";
        QTest::newRow("user") << "user"
                              << "用户"
                              << "留空用本机用户名";
        QTest::newRow("identityFile") << "identityFile"
                                      << "私钥"
                                      << "留空用默认密钥 / ssh-agent";
        QTest::newRow("jumpHost") << "jumpHost"
                                  << "跳板机"
                                  << "user@bastion:22，对应 -J";
        QTest::newRow("startupCommand") << "startupCommand"
                                        << "登录后执行"
                                        << "例如 cd /data/app";
        QTest::newRow("extraArgs") << "extraArgs"
                                   << "额外参数"
                                   << "例如 -L 8080:localhost:80";
        QTest::newRow("note") << "note"
                              << "备注"
                              << "可选";
    }

    void labelsAndPlaceholders() {
        QFETCH(QString, field);
        // One group is given so the group menu button exists beside the group field.
        Form form(HostEntry{}, {QStringLiteral("web")});
        auto* widget = form.view->findChild<QWidget*>(field);
        QVERIFY(widget);
        // Reading the placeholder through the property works for both line edits and the note.
        const QVariant placeholder = widget->property("placeholderText");
        QTEST(placeholder.toString(), "placeholder");

        // The label belongs to the field, or to the row that holds it and its button.
        QWidget* row = widget;
        // Climbs to the widget that sits directly in the QFormLayout, which is the one its label
        // belongs to.
        while (row->parentWidget() && !qobject_cast<QFormLayout*>(row->parentWidget()->layout()))
            row = row->parentWidget();
        auto* layout = qobject_cast<QFormLayout*>(row->parentWidget()->layout());
        QVERIFY(layout);
        auto* label = qobject_cast<QLabel*>(layout->labelForField(row));
        QVERIFY(label);
        QTEST(label->text(), "label");
    }

    void cancelHandsOverNothingOnce_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("escape") << "escape";
        QTest::newRow("cancel button") << "cancel";
        QTest::newRow("close button") << "close";
    }

    void cancelHandsOverNothingOnce() {
        QFETCH(QString, how);
        HostEntry host;
        host.host = QStringLiteral("srv1");
        Form form(host, {}, false);
        form.field("host")->setText(QStringLiteral("edited"));
        // Each way of cancelling is done twice. The results must hold exactly one nullopt, so the
        // edit is discarded and the second cancel hands over nothing.
        for (int i = 0; i < 2; ++i) {
            if (how == QLatin1String("escape"))
                QTest::keyClick(form.field("host"), Qt::Key_Escape);
            else if (how == QLatin1String("cancel"))
                form.button("cancel")->click();
            else
                form.view->close();
        }
        QCOMPARE(form.results, QList<Result>{std::nullopt});
    }

    void escapeCancelsWithoutHost() {
        Form form;
        // A host made only of spaces still lets Escape cancel.
        form.field("host")->setText(QStringLiteral("   "));
        QTest::keyClick(form.field("host"), Qt::Key_Escape);
        QCOMPARE(form.results, QList<Result>{std::nullopt});
    }

    void returnConfirmsOnce_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("return") << int(Qt::Key_Return);
        QTest::newRow("keypad enter") << int(Qt::Key_Enter);
    }

    void returnConfirmsOnce() {
        QFETCH(int, key);
        HostEntry host;
        Form form(host);
        form.field("host")->setText(QStringLiteral(" srv1 "));
        form.field("port")->setText(QStringLiteral("2200"));
        // Keypad Enter is sent with the keypad modifier that real keypad events carry.
        const Qt::KeyboardModifiers modifiers =
            key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        QTest::keyClick(form.field("port"), Qt::Key(key), modifiers);
        // The key is pressed twice, but only one result may arrive.
        QTest::keyClick(form.field("port"), Qt::Key(key), modifiers);

        QCOMPARE(form.results.size(), 1);
        const HostEntry saved = *form.results.first();
        QCOMPARE(saved.id, host.id);
        QCOMPARE(saved.host, QStringLiteral("srv1"));
        // The saved host carries the original id, the trimmed host and the parsed port.
        QCOMPARE(saved.port, 2200);
    }

    void returnDoesNothingWhileHostIsEmpty_data() {
        QTest::addColumn<QString>("host");
        QTest::newRow("empty") << "";
        QTest::newRow("spaces") << "  \t";
    }

    void returnDoesNothingWhileHostIsEmpty() {
        QFETCH(QString, host);
        Form form;
        form.field("host")->setText(host);
        QTest::keyClick(form.field("host"), Qt::Key_Return);
        // A disabled button ignores click, so no result may come from either the key or the
        // button.
        form.button("confirm")->click();
        QVERIFY(form.results.isEmpty());
        QVERIFY(form.view->isVisible());
    }

    void returnOnPickButtonStillConfirms() {
        Form form;
        form.field("host")->setText(QStringLiteral("srv1"));
        QPushButton* pick = form.button("pickKey");
        pick->setFocus();
        // Neither the pick button nor cancel is autoDefault, so Return on the pick button goes to
        // the confirm button.
        QVERIFY(!pick->autoDefault());
        QVERIFY(!form.button("cancel")->autoDefault());
        QTest::keyClick(pick, Qt::Key_Return);
        QCOMPARE(form.results.size(), 1);
        QVERIFY(form.results.first().has_value());
    }

    void closingFromTheCompletion_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("saved");
        QTest::newRow("escape") << "escape" << false;
        QTest::newRow("cancel button") << "cancel" << false;
        QTest::newRow("close button") << "close" << false;
        QTest::newRow("confirm") << "confirm" << true;
    }

    // The way the main window presents the form: closed from the completion, deleted on close.
    void closingFromTheCompletion() {
        QFETCH(QString, how);
        QFETCH(bool, saved);
        QList<Result> results;
        // QPointer becomes null once the view is deleted. The lambda captures view by reference,
        // so it sees the pointer assigned after construction.
        QPointer<HostEditorView> view;
        view = new HostEditorView(hostWith(&HostEntry::host, QStringLiteral("srv1")), {}, true,
                                  [&](const Result& result) {
                                      results.append(result);
                                      // Closing from inside the completion must not cause a second
                                      // result.
                                      view->close();
                                  });
        // The view deletes itself on close, the way the main window presents it.
        view->setAttribute(Qt::WA_DeleteOnClose);
        view->show();
        if (how == QLatin1String("escape"))
            QTest::keyClick(view->findChild<QLineEdit*>(QStringLiteral("host")), Qt::Key_Escape);
        else if (how == QLatin1String("close"))
            view->close();
        else
            view->findChild<QPushButton*>(how)->click();

        QCOMPARE(results.size(), 1);
        QCOMPARE(results.first().has_value(), saved);
        // Runs the pending deleteLater now, so a null QPointer shows that the view was deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(view.isNull());
    }

    void groupMenu_data() {
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("nothing") << QStringList{} << QStringList{};
        // The menu lists the given groups in order and drops only empty names. When nothing is
        // left to list, there is no button.
        QTest::newRow("only the empty name") << QStringList{""} << QStringList{};
        QTest::newRow("empty name skipped, order kept")
            << QStringList{"", "web", "db"} << QStringList{"web", "db"};
        QTest::newRow("spaces are a name") << QStringList{" ", "a"} << QStringList{" ", "a"};
    }

    void groupMenu() {
        QFETCH(QStringList, groups);
        QFETCH(QStringList, items);
        Form form(HostEntry{}, groups);
        auto* button = form.view->findChild<QToolButton*>(QStringLiteral("groupMenu"));
        QCOMPARE(button != nullptr, !items.isEmpty());
        if (!button)
            return;
        QVERIFY(!button->icon().isNull());
        QStringList shown;
        for (QAction* action : button->menu()->actions())
            shown << action->text();
        QCOMPARE(shown, items);
    }

    // The menu doubles an ampersand so it isn't taken as a mnemonic, while the field receives the
    // name unchanged, padding included.
    void choosingGroupReplacesTypedText_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("menuText");
        QTest::newRow("plain") << "web"
                               << "web";
        QTest::newRow("ampersand is no mnemonic") << "R&D"
                                                  << "R&&D";
        QTest::newRow("padded") << " ops "
                                << " ops ";
    }

    void choosingGroupReplacesTypedText() {
        QFETCH(QString, name);
        Form form(HostEntry{}, {QStringLiteral("other"), name});
        form.field("group")->setText(QStringLiteral("we"));
        QMenu* menu = form.view->findChild<QToolButton*>(QStringLiteral("groupMenu"))->menu();
        // Index 1 is the name under test, since other comes first.
        QAction* item = menu->actions().at(1);
        QTEST(item->text(), "menuText");
        item->trigger();
        QCOMPARE(form.field("group")->text(), name);
    }

    void tabGoesFromTheGroupFieldToTheHostField_data() {
        QTest::addColumn<QStringList>("groups");
        QTest::newRow("no group to offer") << QStringList{};
        QTest::newRow("groups in the menu") << QStringList{"web", "db"};
    }

    // Tab must go from the group field to the host field, whether or not a menu button sits
    // between them.
    void tabGoesFromTheGroupFieldToTheHostField() {
        QFETCH(QStringList, groups);
        Form form(HostEntry{}, groups);
        // The window must be active for focus and key events to reach its widgets.
        QApplication::setActiveWindow(form.view.get());
        form.field("group")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.field("host"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("srv1"));
        QCOMPARE(form.view->finalHost().host, QStringLiteral("srv1"));
    }

    void groupMenuOpensFromTheGroupField_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Alt+Down") << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::AltModifier);
        QTest::newRow("F4") << int(Qt::Key_F4) << Qt::KeyboardModifiers();
    }

    void groupMenuOpensFromTheGroupField() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        Form form(HostEntry{}, {QStringLiteral("web"), QStringLiteral("db")});
        QApplication::setActiveWindow(form.view.get());
        QLineEdit* group = form.field("group");
        group->setFocus(Qt::TabFocusReason);
        bool opened = false;
        // The menu runs its own event loop: it is answered from inside it.
        QTimer poll;
        // Polls every 10 milliseconds until a menu pops up. Down, Down and Return must then end on
        // the second group, db.
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            poll.stop();
            opened = true;
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        poll.start();
        // keyClick returns only after the menu's own event loop ends, so the timer does its work
        // inside that loop.
        QTest::keyClick(group, Qt::Key(key), modifiers);
        // The QTRY macros keep processing events until the condition holds or the default timeout
        // runs out.
        QTRY_VERIFY(opened);
        QTRY_COMPARE(group->text(), QStringLiteral("db"));
    }

    void noteGrowsFromTwoToFourLines_data() {
        QTest::addColumn<QString>("line");
        QTest::newRow("latin") << "line";
        // Chinese comes from a fallback font with taller lines.
        QTest::newRow("chinese") << "第一行";
    }

    // The note shows at least 2 and at most 4 lines; one line is as tall as two, and six are as
    // tall as four.
    void noteGrowsFromTwoToFourLines() {
        QFETCH(QString, line);
        Form form;
        auto* note = form.view->findChild<NoteEdit*>(QStringLiteral("note"));
        QMap<int, int> heights;
        for (int lines : {1, 2, 3, 4, 6}) {
            QStringList text;
            for (int i = 0; i < lines; ++i)
                text << line;
            note->setPlainText(text.join(u'\n'));
            // Posted events are delivered so the note has resized before its height is read.
            QCoreApplication::sendPostedEvents();
            heights[lines] = note->height();
            QCOMPARE(note->visibleLines(), qBound(2, lines, 4));
            // Every line shows without scrolling until there are more than four.
            QCOMPARE(note->verticalScrollBar()->maximum() > 0, lines > 4);
        }
        QCOMPARE(heights[1], heights[2]);
        QVERIFY(heights[2] < heights[3]);
        QVERIFY(heights[3] < heights[4]);
        QCOMPARE(heights[6], heights[4]);
    }

    // The home prefix becomes ~ only for paths strictly inside it. A folder that merely shares the
    // text prefix is left alone, and so is the home folder itself.
    void homeRelativePath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("in .ssh") << "/home/ann/.ssh/id_ed25519"
                                 << "~/.ssh/id_ed25519";
        QTest::newRow("in the home folder") << "/home/ann/key"
                                            << "~/key";
        QTest::newRow("elsewhere") << "/etc/ssh/key"
                                   << "/etc/ssh/key";
        QTest::newRow("beside the home folder") << "/home/ann2/key"
                                                << "/home/ann2/key";
        QTest::newRow("the home folder itself") << "/home/ann"
                                                << "/home/ann";
        QTest::newRow("above the home folder") << "/home"
                                               << "/home";
    }

    void homeRelativePath() {
        QFETCH(QString, path);
        // The home is passed in, so the real home doesn't matter here.
        QTEST(HostEditorRules::homeRelativePath(path, QStringLiteral("/home/ann")), "expected");
    }

    void pickKeyStoresChosenFile_data() {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("expected");
        QTest::newRow("chosen") << true << "~/.ssh/id_test";
        QTest::newRow("dismissed") << false << "~/old";
    }

    void pickKeyStoresChosenFile() {
        QFETCH(bool, accept);
        // A real empty key file is created in the .ssh folder under the home path, so the dialog
        // can select it.
        const QString sshFolder = QDir::homePath() + QStringLiteral("/.ssh");
        QVERIFY(QDir().mkpath(sshFolder));
        QFile key(sshFolder + QStringLiteral("/id_test"));
        QVERIFY(key.open(QIODevice::WriteOnly));
        key.close();

        Form form(hostWith(&HostEntry::identityFile, QStringLiteral("~/old")));
        QString startFolder;
        bool showsHidden = false;
        // A zero-delay timer answers the dialog from inside the event loop that pickKey runs.
        QTimer::singleShot(0, form.view.get(), [&] {
            auto* picker = form.view->findChild<QFileDialog*>();
            QVERIFY(picker);
            startFolder = picker->directory().absolutePath();
            showsHidden = picker->filter().testFlag(QDir::Hidden);
            if (accept) {
                picker->selectFile(key.fileName());
                // The call goes through QDialog, where accept is public; virtual dispatch still
                // runs the file dialog's own accept.
                static_cast<QDialog*>(picker)->accept();
            } else {
                picker->reject();
            }
        });
        // pickKey returns only once the dialog has been closed.
        form.view->pickKey();

        // The dialog opens in the .ssh folder and shows hidden files. An accepted file is stored
        // with ~, and dismissing the dialog keeps the old value.
        QCOMPARE(startFolder, sshFolder);
        QVERIFY(showsHidden);
        QTEST(form.field("identityFile")->text(), "expected");
        QTEST(form.view->finalHost().identityFile, "expected");
    }
};

KELVO_TEST_MAIN(HostEditorViewTest)
#include "tst_hosteditorview.moc"
