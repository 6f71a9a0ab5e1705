#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

namespace tvx::about {

// The manual's file name. The viewer looks for it in the working folder first, then beside the
// program (where the build puts it), then where an installation puts it.
inline constexpr const char* kHelpFileName = "tarnovexa_help.txt";
// The installed manual's folder, seen from the program's: share/tarnovexa beside bin.
inline constexpr const char* kInstalledHelpFolder = "../share/tarnovexa";

// Where the manual is: the working folder's copy, else the one beside the program, else the
// installed one; empty when none exists. Each place looked in is added to `searched`.
QString FindHelpFile(QStringList* searched = nullptr);

// A plain text window showing the manual; not modal, so the main window stays usable. Closing it
// only hides it.
class THelpView : public QDialog {
    Q_OBJECT

  public:
    explicit THelpView(QWidget* parent = nullptr);

    // Replaces the text with the file's lines; false, and the text unchanged, when the file
    // cannot be read (`error` says why).
    bool LoadFile(const QString& path, QString* error = nullptr);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void AlignColumns(const QString& text);
    static constexpr int kButtonRow = 47;

    void CloseBntClick();

    QPlainTextEdit* helpFile_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace tvx::about
