#include "CommandDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "Compose.h"
#include "DialogUnits.h"

namespace {

constexpr int kTwoListLabelWidth = 68;
constexpr int kButtonWidth = 50;

// Buttons and check boxes read "&" as a shortcut marker; captions here show it.
QString literal(QString caption) {
    return caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace

CommandDialog::CommandDialog(CommandHost& host, const QString& caption, int widthDlu, int heightDlu, QWidget* parent)
    : QDialog(parent), host_(host) {
    setWindowTitle(caption);
    setModal(true);
    setFixedSize(dlu::x(widthDlu), dlu::y(heightDlu));
}

QString CommandDialog::previewText() const {
    return preview_ ? preview_->toPlainText() : QString();
}

QLabel* CommandDialog::addLabel(const QString& text, const QRect& rect) {
    auto* label = new QLabel(text, this);
    label->setGeometry(rect);
    return label;
}

QComboBox* CommandDialog::addList(const QString& name, const QStringList& items, const QRect& rect, bool composes) {
    auto* list = new QComboBox(this);
    list->setObjectName(name);
    list->addItems(items);
    list->setGeometry(rect);
    if (composes) connect(list, &QComboBox::currentIndexChanged, this, &CommandDialog::changed);
    return list;
}

QLineEdit* CommandDialog::addEdit(const QString& name, const std::string& text, const QRect& rect) {
    auto* edit = new QLineEdit(QString::fromLatin1(text), this);
    edit->setObjectName(name);
    edit->setGeometry(rect);
    connect(edit, &QLineEdit::textChanged, this, &CommandDialog::changed);
    return edit;
}

QCheckBox* CommandDialog::addCheck(const QString& caption, const QRect& rect) {
    auto* box = new QCheckBox(literal(caption), this);
    box->setObjectName(caption);
    box->setGeometry(rect);
    connect(box, &QCheckBox::toggled, this, &CommandDialog::changed);
    return box;
}

QPushButton* CommandDialog::addButton(const QString& caption, const QRect& rect) {
    auto* button = new QPushButton(literal(caption), this);
    button->setObjectName(caption);
    button->setGeometry(rect);
    // Enter in an edit box must not send a command by surprise.
    button->setAutoDefault(false);
    return button;
}

QPushButton* CommandDialog::addSendButton(const QRect& rect) {
    auto* button = addButton(QStringLiteral("Send"), rect);
    connect(button, &QPushButton::clicked, this, [this] { send(); });
    return button;
}

QPushButton* CommandDialog::addCloseButton(const QString& caption, const QRect& rect) {
    auto* button = addButton(caption, rect);
    connect(button, &QPushButton::clicked, this, &QDialog::reject);
    return button;
}

void CommandDialog::addPreview(const QRect& rect) {
    preview_ = new QPlainTextEdit(this);
    preview_->setObjectName(QStringLiteral("preview"));
    preview_->setReadOnly(true);
    preview_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    preview_->setWordWrapMode(QTextOption::WrapAnywhere);
    preview_->setGeometry(rect);
}

int CommandDialog::twoListWidth(int listWidthDlu) {
    return 14 + kTwoListLabelWidth + listWidthDlu;
}

std::pair<QComboBox*, QComboBox*> CommandDialog::addTwoLists(const ListSetup& first, const ListSetup& second,
                                                             int listWidthDlu) {
    const int width = kTwoListLabelWidth + listWidthDlu;
    const int listX = 7 + kTwoListLabelWidth;
    const auto addRow = [&](const ListSetup& setup, int y) {
        addLabel(QString::fromLatin1(setup.caption), dlu::rect(7, y, kTwoListLabelWidth, 12));
        auto* list = addList(QString::fromLatin1(setup.caption), setup.items, dlu::rect(listX, y, listWidthDlu, 12));
        list->setCurrentIndex(setup.index);
        return list;
    };
    auto* firstList = addRow(first, 7);
    auto* secondList = addRow(second, 24);
    addPreview(dlu::rect(7, 43, width, 34));
    addSendButton(dlu::rect(7 + width - 2 * kButtonWidth - 4, 83, kButtonWidth, 14));
    addCloseButton(QStringLiteral("Cancel"), dlu::rect(7 + width - kButtonWidth, 83, kButtonWidth, 14));
    return {firstList, secondList};
}

void CommandDialog::ready() {
    ready_ = true;
    compose();
}

void CommandDialog::changed() {
    if (ready_) compose();
}

void CommandDialog::showPreview(const std::string& sentence) {
    preview_->setPlainText(QString::fromLatin1(commands::previewLine(sentence)));
}

void CommandDialog::showPreview(const std::string& first, const std::string& second) {
    preview_->setPlainText(QString::fromLatin1(commands::previewLine(first) + "\n" + commands::previewLine(second)));
}

std::string CommandDialog::textOf(const QLineEdit* edit) {
    return edit->text().toLatin1().toStdString();
}

QStringList CommandDialog::itemsOf(std::initializer_list<const char*> items) {
    QStringList list;
    for (const char* item : items) list << QString::fromLatin1(item);
    return list;
}

QStringList CommandDialog::itemsOf(std::span<const std::string_view> items) {
    QStringList list;
    for (auto item : items) list << QString::fromLatin1(item.data(), static_cast<qsizetype>(item.size()));
    return list;
}
