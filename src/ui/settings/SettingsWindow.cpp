/*
 * Builds the Settings window from a catalogue of settings and carries the values between the
 * settings file and the editors. Each setting becomes a Field whose show and value functions turn
 * the file's bytes into an editor's content and back, so the rest of the code treats every kind
 * alike. An edit leads to check(), which marks wrong values and decides whether Apply can be
 * pressed. m_showing is set while the code itself fills editors, so that check() runs once at the
 * end and not on a half-filled window. What counts as changed is always measured against the value
 * m_file last loaded, which is why loading has to come before showing.
 */
#include "SettingsWindow.h"

#include "core/data/DataPaths.h"
#include "core/data/Dialogs.h"
#include "core/data/IniFile.h"
#include "core/data/ProgramDir.h"
#include "core/data/RemoteText.h"
#include "core/indexing/IndexNowSettings.h"
#include "ui/widgets/Bindings.h"
#include "ui/widgets/WindowPlacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// "Spider.PagesInFlight" -> "SettingSpiderPagesInFlight".
QString objectNameOf(const SettingsCatalog::Setting &setting)
{
    // A name without a dot only gets the prefix: "HostAlias" becomes "SettingHostAlias", which the
    // buttons in hostAliasEditor() repeat in their own object names.
    return QStringLiteral("Setting") + QString::fromLatin1(setting.name).remove(u'.');
}

// The file's value as a field gives it back: bytes that are no UTF-8 come back otherwise,
// and are no change of the user's.
QByteArray asShown(const QByteArray &value)
{
    // fromUtf8 puts U+FFFD in place of an invalid byte, so a lone E9 comes back as EF BF BD.
    // Compared with the raw bytes, such a field would look edited as soon as it was shown.
    return QString::fromUtf8(value).toUtf8();
}

} // namespace

SettingsWindow::SettingsWindow(const ProgramDir &dir, Dialogs &dialogs, QWidget *parent)
    : QWidget(parent, Qt::Window),
      m_dir(dir),
      m_dialogs(dialogs),
      m_file(dir.path(DataPaths::Settings))
{
    setObjectName(QStringLiteral("SettingsWindow"));
    setWindowTitle(QStringLiteral("Settings"));
    resize(640, 620);

    auto *pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("SettingsPages"));
    pages->addTab(page({"Crawler.SearchService", "Crawler.SearchKind", "CrawlerIgnore", "HostAlias"}),
                  QStringLiteral("Crawler"));
    pages->addTab(page({"Spider.PagesInFlight", "Spider.MaxPages", "Spider.ObeyRobots"}), QStringLiteral("Spider"));
    pages->addTab(page({"Submit.LiveForms"}), QStringLiteral("Submissions"));
    pages->addTab(page({"Update.Host"}), QStringLiteral("Update"));
    QWidget *indexNow = page({"IndexNow.Endpoints", "IndexNow.Key"});
    auto *makeKey = new QPushButton(QStringLiteral("Make a new key"), indexNow);
    makeKey->setObjectName(QStringLiteral("SettingsMakeKey"));
    auto *openFolder = new QPushButton(QStringLiteral("Open key folder"), indexNow);
    openFolder->setObjectName(QStringLiteral("SettingsOpenKeyFolder"));
    auto *keyButtons = new QHBoxLayout;
    keyButtons->addWidget(makeKey);
    keyButtons->addWidget(openFolder);
    keyButtons->addStretch();
    // page() ends its layout with a stretch, and the buttons go in before it. With two fields of
    // three widgets each the layout holds 7 items, so they are inserted at index 6, right under
    // the last hint. The cast relies on page() making a QVBoxLayout.
    static_cast<QVBoxLayout *>(indexNow->layout())->insertLayout(indexNow->layout()->count() - 1, keyButtons);
    pages->addTab(indexNow, QStringLiteral("IndexNow"));
    pages->addTab(page({"Net.TrustedCertificates"}), QStringLiteral("Connections"));

    m_apply = new QPushButton(QStringLiteral("Apply"), this);
    m_apply->setObjectName(QStringLiteral("SettingsApply"));
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("SettingsClose"));
    auto *help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("SettingsHelp"));
    help->setToolTip(QStringLiteral("Jump to help"));
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("SettingsProblem"));
    m_problem->setTextFormat(Qt::PlainText);
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("SettingsStatus"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(m_apply);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages, 1);
    layout->addLayout(buttons);
    layout->addWidget(m_problem);
    layout->addWidget(m_status);

    connect(m_apply, &QPushButton::clicked, this, &SettingsWindow::apply);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(help, &QPushButton::clicked, this, [this] { Q_EMIT helpRequested(QStringLiteral("options.htm")); });
    // The new key is only put into the field. That sets off check() as typing would, and no key
    // file or setting is written until Apply.
    connect(makeKey, &QPushButton::clicked, this, [this] {
        showingErrors(m_dialogs, [&] {
            const QByteArray key = IndexNowSettings::makeKey();
            for (Field &field : m_fields) {
                if (field.setting->kind == SettingsCatalog::Kind::Key)
                    field.show(key);
            }
        });
    });
    connect(openFolder, &QPushButton::clicked, this, [this] {
        const QString folder = m_dir.path(IndexNowSettings::Folder);
        // mkpath creates the folder when it is missing and succeeds when it is there, so the
        // button also works before a first key was applied.
        if (!QDir().mkpath(folder) || !QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
            m_dialogs.warn(QStringLiteral("Settings"),
                           QStringLiteral("The key folder %1 cannot be opened").arg(QDir::toNativeSeparators(folder)));
    });
}

// The layout has to be on the widget before addField() is called, since that appends to the
// parent's layout. The stretch at the end keeps the fields together at the top. The widget has no
// parent here; addTab takes it over.
QWidget *SettingsWindow::page(std::initializer_list<const char *> names)
{
    auto *widget = new QWidget;
    auto *layout = new QVBoxLayout(widget);
    for (const char *name : names)
        addField(name, widget);
    layout->addStretch();
    return widget;
}

// Makes the label, editor and hint of one setting and adds its Field to m_fields, which the other
// methods loop over. The name must be in the catalogue: the assertion tests that in debug builds
// only, and the pointer is used right after it.
void SettingsWindow::addField(const char *name, QWidget *parent)
{
    const SettingsCatalog::Setting *setting = SettingsCatalog::find(name);
    Q_ASSERT(setting);
    Field field{setting, nullptr, {}, {}};
    using SettingsCatalog::Kind;
    auto *label = new QLabel(QStringLiteral("<b>%1</b>").arg(QLatin1String(setting->label)), parent);
    QWidget *editor = nullptr;
    switch (setting->kind) {
    case Kind::Address:
    case Kind::ServiceAddress:
    case Kind::Number:
    case Kind::Key:
    case Kind::CertificateFile: {
        auto *edit = new QLineEdit(parent);
        field.show = [edit](const QByteArray &v) { edit->setText(QString::fromUtf8(v)); };
        field.value = [edit] { return edit->text().toUtf8(); };
        connect(edit, &QLineEdit::textChanged, this, &SettingsWindow::check);
        field.widget = editor = edit;
        break;
    }
    case Kind::Switch: {
        auto *box = new QCheckBox(QLatin1String(setting->label), parent);
        // The check box carries the label's text itself. The hidden label still goes into the
        // layout below but takes up no room.
        label->hide();
        field.show = [box](const QByteArray &v) { box->setChecked(TIniFile::switchIsOn(v)); };
        field.value = [box] { return QByteArray(box->isChecked() ? "1" : "0"); };
        connect(box, &QCheckBox::toggled, this, &SettingsWindow::check);
        field.widget = editor = box;
        break;
    }
    case Kind::AddressList:
    case Kind::WordList: {
        auto *box = new QPlainTextEdit(parent);
        box->setLineWrapMode(QPlainTextEdit::NoWrap);
        // Room for five lines and 12 pixels for the frame: with a line spacing of 16 the box is 92
        // pixels high.
        box->setFixedHeight(box->fontMetrics().lineSpacing() * 5 + 12);
        field.show = [box](const QByteArray &v) {
            box->setPlainText(QString::fromUtf8(SettingsCatalog::itemsOf(v).join('\n')));
        };
        // The box holds one item a line, the value separates them by spaces: the lines "a" and "b"
        // are given back as "a b".
        field.value = [box] { return box->toPlainText().toUtf8().replace('\n', ' '); };
        connect(box, &QPlainTextEdit::textChanged, this, &SettingsWindow::check);
        field.widget = editor = box;
        break;
    }
    case Kind::HostPairs:
        // The container with the buttons goes into the layout, while hostAliasEditor() makes the
        // table itself field.widget. The object name, the red border and the tool tip therefore
        // land on the table.
        editor = hostAliasEditor(field, parent);
        break;
    case Kind::Choice: {
        auto *box = new QComboBox(parent);
        for (const QByteArray &choice : setting->choices)
            box->addItem(QString::fromLatin1(choice));
        // A value of the file that is none of the choices is shown, marked as wrong, until
        // one is chosen.
        field.show = [box](const QByteArray &v) {
            const QString text = QString::fromUtf8(v);
            // setCurrentText on a box that cannot be edited does nothing for a text not in its
            // list. Without the added item another choice would stay selected and count as a
            // change the user never made.
            if (box->findText(text) < 0)
                box->addItem(text);
            box->setCurrentText(text);
        };
        field.value = [box] { return box->currentText().toUtf8(); };
        // Connected after the choices are added: the first item put into an empty box changes its
        // current text, and check() would then run while the constructor has not yet made m_apply
        // and m_problem.
        connect(box, &QComboBox::currentTextChanged, this, &SettingsWindow::check);
        field.widget = editor = box;
        break;
    }
    }
    // Each case must have set show, value, widget and editor by now. A new kind without a case of
    // its own would leave the widget null here.
    field.widget->setObjectName(objectNameOf(*setting));
    auto *hint = new QLabel(QStringLiteral("%1 (in force %2).")
                                .arg(QLatin1String(setting->help), SettingsCatalog::inForceText(setting->inForce)),
                            parent);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: palette(mid);"));
    auto *layout = static_cast<QVBoxLayout *>(parent->layout());
    layout->addWidget(label);
    layout->addWidget(editor);
    layout->addWidget(hint);
    // The functions capture the editor's pointer and not the Field, so they stay valid when the
    // Field is moved into the list.
    m_fields.push_back(std::move(field));
}

// Host aliases as a list of two columns, a row a pair.
QWidget *SettingsWindow::hostAliasEditor(Field &field, QWidget *parent)
{
    auto *box = new QWidget(parent);
    m_aliases = new QTableWidget(0, 2, box);
    m_aliases->setHorizontalHeaderLabels({QStringLiteral("Page host"), QStringLiteral("Form host")});
    m_aliases->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_aliases->verticalHeader()->hide();
    m_aliases->setFixedHeight(m_aliases->fontMetrics().lineSpacing() * 6 + 24);
    auto *add = new QPushButton(QStringLiteral("Add"), box);
    add->setObjectName(QStringLiteral("SettingHostAliasAdd"));
    auto *remove = new QPushButton(QStringLiteral("Remove"), box);
    remove->setObjectName(QStringLiteral("SettingHostAliasRemove"));
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_aliases, 1);
    row->addLayout(buttons);

    QTableWidget *table = m_aliases;
    field.show = [table](const QByteArray &v) {
        const QList<QByteArray> pairs = SettingsCatalog::itemsOf(v);
        table->setRowCount(int(pairs.size()));
        for (int r = 0; r < int(pairs.size()); ++r) {
            // Split at the first '=': "a=b" fills the cells "a" and "b". An item without one gives
            // eq = -1, which max turns into an empty first cell, and the whole item stands in the
            // second; value() then gives "foo" back as "=foo".
            const qsizetype eq = pairs[r].indexOf('=');
            table->setItem(r, 0, new QTableWidgetItem(QString::fromUtf8(pairs[r].first(std::max<qsizetype>(eq, 0)))));
            table->setItem(r, 1, new QTableWidgetItem(QString::fromUtf8(eq < 0 ? pairs[r] : pairs[r].sliced(eq + 1))));
        }
    };
    field.value = [table] {
        QList<QByteArray> pairs;
        for (int r = 0; r < table->rowCount(); ++r) {
            const auto cell = [&](int c) {
                const QTableWidgetItem *item = table->item(r, c);
                return item ? item->text().trimmed().toUtf8() : QByteArray();
            };
            // A row with both cells empty is left out, so a row just added is no change yet. A row
            // with one cell filled is kept, as "a=" or "=b", and so reaches the check instead of
            // vanishing.
            if (!cell(0).isEmpty() || !cell(1).isEmpty())
                pairs.append(cell(0) + '=' + cell(1));
        }
        return pairs.join(' ');
    };
    connect(table, &QTableWidget::itemChanged, this, &SettingsWindow::check);
    connect(add, &QPushButton::clicked, this, [this, table] {
        const int row = table->rowCount();
        // Setting the items reports changes of the table. They are held back until the row is
        // complete, and check() is called once below.
        m_showing = true;
        table->insertRow(row);
        table->setItem(row, 0, new QTableWidgetItem);
        table->setItem(row, 1, new QTableWidgetItem);
        m_showing = false;
        table->setCurrentCell(row, 0);
        table->editItem(table->item(row, 0));
        check();
    });
    connect(remove, &QPushButton::clicked, this, [this, table] {
        // currentRow() is -1 when no cell is current. Removing a row does not report a changed
        // item, so check() has to be called by hand.
        if (table->currentRow() >= 0)
            table->removeRow(table->currentRow());
        check();
    });
    field.widget = table;
    return box;
}

// Shows the window, reading the file anew unless it is already visible with changes pending. Edits
// left unapplied when the window was closed are thus dropped at the next opening.
void SettingsWindow::open()
{
    // Open already with changes not applied: they stay.
    if (!isVisible() || changes().isEmpty()) {
        m_file.load();
        showFile();
        m_status->clear();
    }
    showOver(this);
}

bool SettingsWindow::untouched(const Field &field) const
{
    // Both sides are compared by meaning and not byte by byte, because an editor has its own
    // spelling: a ticked box gives "1" whichever way the file says that the switch is on.
    return SettingsCatalog::meaning(*field.setting, field.value())
           == SettingsCatalog::meaning(*field.setting, asShown(m_file.loaded(*field.setting)));
}

// Back in the window after the file was edited elsewhere: the values the user has not
// changed show the file's; those the user changed stay, to be asked about at Apply.
void SettingsWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The event comes both when the window becomes active and when it stops being so; only the
    // first matters here.
    if (event->type() != QEvent::ActivationChange || !isActiveWindow() || !isVisible())
        return;
    const QList<const SettingsCatalog::Setting *> changed = m_file.changedSettings();
    if (changed.isEmpty())
        return;
    m_showing = true;
    for (Field &field : m_fields) {
        if (changed.contains(field.setting) && untouched(field)) {
            // untouched() has to be asked before this line, since reload() replaces the value it
            // compares with. A field the user edited is not reloaded, so that apply() can still
            // see that the file differs from what was read.
            m_file.reload(*field.setting);
            field.show(m_file.loaded(*field.setting));
        }
    }
    m_showing = false;
    check();
}

void SettingsWindow::showFile()
{
    // Each show() sets off the editor's change signal. Without the flag check() would run when the
    // first field is filled, with the others still holding their former values.
    m_showing = true;
    for (Field &field : m_fields)
        field.show(m_file.loaded(*field.setting));
    m_showing = false;
    check();
}

// The values are as the editors give them, not normalized. open(), check() and apply() all rely on
// an empty list meaning that there is nothing to write.
QList<SettingsFile::Change> SettingsWindow::changes() const
{
    QList<SettingsFile::Change> changed;
    for (const Field &field : m_fields) {
        if (!untouched(field))
            changed.append({field.setting, field.value()});
    }
    return changed;
}

// Each wrong value is marked at its field, and the first one's reason stands under Apply.
// Apply stays disabled while a value the user changed is wrong; one the file holds and
// the user left as it is is not written, and keeps nothing else from being applied.
void SettingsWindow::check()
{
    if (m_showing)
        return;
    QString first;
    bool changedWrong = false;
    for (const Field &field : m_fields) {
        const std::optional<QString> problem = SettingsCatalog::problemWith(*field.setting, field.value(), m_dir);
        field.widget->setStyleSheet(problem ? QStringLiteral("border: 2px solid #b00000;") : QString());
        field.widget->setToolTip(problem.value_or(QString()));
        if (!problem)
            continue;
        // A wrong value sets this only if the user changed it, yet it is marked and can supply the
        // reason shown either way. So a message may stand under an Apply that can be pressed.
        changedWrong = changedWrong || !untouched(field);
        if (first.isEmpty())
            first = QStringLiteral("%1: %2").arg(QLatin1String(field.setting->label), *problem);
    }
    m_problem->setText(first);
    m_apply->setEnabled(!changedWrong && !changes().isEmpty());
}

void SettingsWindow::apply()
{
    // The button's state dates from the last check, so it is brought up to date before it is
    // relied on.
    check();
    if (!m_apply->isEnabled())
        return;
    QList<SettingsFile::Change> wanted = changes();
    // The file may have been edited by hand while the window was open: a value changed
    // there too is written over only when the user says so.
    // The file is read again after the questions: what changed there while one was open is
    // asked about too.
    QHash<const SettingsCatalog::Setting *, QByteArray> askedAbout;
    // Goes on until a pass asks nothing. If the file now has "x" for a setting, the first pass
    // asks and remembers "x"; the second finds "x" again, skips it and ends the loop. Had it
    // become "y" meanwhile, the question would come again with the new value.
    for (bool asked = true; asked;) {
        asked = false;
        for (const SettingsFile::Change &theirs : m_file.changedInFile(wanted)) {
            if (const auto it = askedAbout.constFind(theirs.setting); it != askedAbout.cend() && *it == theirs.value)
                continue;
            askedAbout.insert(theirs.setting, theirs.value);
            asked = true;
            const QString question =
                QStringLiteral("%1 was changed in %2 to '%3' since this window read it.\n\nWrite your value over it?")
                    .arg(QLatin1String(theirs.setting->label), QDir::toNativeSeparators(m_file.path()),
                         RemoteText::shownLine(theirs.value, 200));
            // A no takes just this setting out of wanted; the other changes go on. As later passes
            // look only at what is left in wanted, it is not asked about again.
            if (!m_dialogs.question(QStringLiteral("Settings"), question))
                wanted.removeIf([&](const SettingsFile::Change &c) { return c.setting == theirs.setting; });
        }
    }
    // Set as the last step, so it stays false when writing the key file or the settings fails. The
    // edits then stay in the fields for another try, and applied is not emitted.
    bool written = false;
    showingErrors(m_dialogs, [&] {
        // A new key's file first, for the user to upload: the settings never name a key
        // whose file is not there.
        for (const SettingsFile::Change &c : std::as_const(wanted)) {
            // The key file is written for the normalized key, not for the text as typed. An empty
            // key gets no file.
            const QByteArray key = SettingsCatalog::normalized(*c.setting, c.value);
            if (c.setting->kind == SettingsCatalog::Kind::Key && !key.isEmpty())
                IndexNowSettings::writeKeyFile(m_dir, key);
        }
        m_file.apply(wanted);
        written = true;
    });
    if (!written) {
        check();
        return;
    }
    QStringList said;
    QStringList names;
    // Groups the labels by when they take effect, the next use first: two settings of one kind and
    // one of the other give "A, B: in force ...; C: in force ...". A further value of InForce must
    // be added to this list, or its settings would be missing from the message.
    for (const SettingsCatalog::InForce inForce :
         {SettingsCatalog::InForce::NextUse, SettingsCatalog::InForce::NextStart}) {
        QStringList labels;
        for (const SettingsFile::Change &c : std::as_const(wanted)) {
            if (c.setting->inForce == inForce)
                labels << QLatin1String(c.setting->label);
        }
        if (!labels.isEmpty())
            said << QStringLiteral("%1: in force %2")
                        .arg(labels.join(QStringLiteral(", ")), SettingsCatalog::inForceText(inForce));
    }
    for (const SettingsFile::Change &c : std::as_const(wanted))
        names << QLatin1String(c.setting->name);
    // wanted is empty here when the user said no to every overwrite. That still counts as a
    // finished Apply, and applied is emitted with an empty list.
    m_status->setText(wanted.isEmpty()
                          ? QStringLiteral("Nothing was written")
                          : QStringLiteral("Written to %1. %2.")
                                .arg(QDir::toNativeSeparators(m_file.path()), said.join(QStringLiteral("; "))));
    // The fields and the Apply button are settled before applied is emitted, so a receiver finds
    // the window in its final state. showFile() leaves the status text alone.
    showFile();
    Q_EMIT applied(names);
}
