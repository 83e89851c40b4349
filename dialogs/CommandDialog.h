#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "CommandHost.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// What every configuration dialog shares: a fixed layout in dialog units, a
// read-only preview of exactly what Send transmits, composing again after
// every change of an input control, and Send / Close buttons. Close (and the
// close box and Escape) ends the dialog without sending or storing.
class CommandDialog : public QDialog {
    Q_OBJECT

public:
    QString previewText() const;

protected:
    CommandDialog(CommandHost& host, const QString& caption, int widthDlu, int heightDlu, QWidget* parent);

    // Controls; the object name is the caption, so tests can find them.
    QLabel* addLabel(const QString& text, const QRect& rect);
    // A list composes on its own after a new selection unless told not to
    // (when its handler updates working state first and then composes).
    QComboBox* addList(const QString& name, const QStringList& items, const QRect& rect, bool composes = true);
    QLineEdit* addEdit(const QString& name, const std::string& text, const QRect& rect);
    QCheckBox* addCheck(const QString& caption, const QRect& rect);
    QPushButton* addButton(const QString& caption, const QRect& rect);
    QPushButton* addSendButton(const QRect& rect);
    QPushButton* addCloseButton(const QString& caption, const QRect& rect);
    void addPreview(const QRect& rect);

    // The layout of the small dialogs made of two lists, Send and Cancel.
    struct ListSetup {
        const char* caption;
        QStringList items;
        int index;  // selected at opening
    };
    static int twoListWidth(int listWidthDlu);
    static constexpr int kTwoListHeight = 104;
    std::pair<QComboBox*, QComboBox*> addTwoLists(const ListSetup& first, const ListSetup& second, int listWidthDlu);

    // Call at the end of the constructor, once the controls hold their
    // stored values: composes for the first time and from then on after
    // every change.
    void ready();

    // Rebuilds the sentence(s) from the controls and shows them in the preview.
    virtual void compose() = 0;
    virtual void send() = 0;
    void changed();

    void showPreview(const std::string& sentence);
    void showPreview(const std::string& first, const std::string& second);

    static std::string textOf(const QLineEdit* edit);
    static QStringList itemsOf(std::initializer_list<const char*> items);
    static QStringList itemsOf(std::span<const std::string_view> items);

    CommandHost& host_;

private:
    QPlainTextEdit* preview_ = nullptr;
    bool ready_ = false;
};
