// The one place through which the program talks to the operator (message
// boxes and dialogs), opens documents and links with the desktop, and ends.
// Tests replace each of them and read what was asked.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

class QDialog;
class QWidget;

namespace kv::ui {

// Message-box styles and answers of the family (the Windows values).
enum Style : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    // The program's own: Abort and Ignore only, for a routine that can go on
    // or leave but cannot repeat its step.
    vbAbortIgnore = 7,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
};
enum Answer : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

// A message box: text, style (buttons + icon) and title. Returns the answer.
int MsgBox(const QString& prompt, int style = vbOKOnly, const QString& title = QString());

// Runs a modal dialog and returns its result code (QDialog::Accepted / Rejected).
int ExecDialog(QDialog& dialog);

// Shows a window modelessly (tests see which windows were shown).
void ShowWindow(QWidget& window);

// Opens a document, folder or link with the desktop's handler. True on success.
bool OpenWithDesktop(const QString& pathOrUrl);

// Ends the program at once with the given code (no further statement runs).
[[noreturn]] void EndProgram(int code = 0);

// What tests install.
struct ShownBox {
    QString prompt;
    int style;
    QString title;
    int answer;
};

// The error log's hook: every message box but the yes/no questions is passed
// here once answered, whether an operator, a test or an unattended responder
// answered it. The program writes it to its error log.
void SetErrorLog(std::function<void(const ShownBox&)> log);
// While one lives, the boxes shown are not passed to the error log: the
// caller writes its own line for them (the error handler, which logs every
// error it reports, shown or not), or they tell of no error (a success).
class UnloggedBoxes {
public:
    UnloggedBoxes();
    ~UnloggedBoxes();
    UnloggedBoxes(const UnloggedBoxes&) = delete;
    UnloggedBoxes& operator=(const UnloggedBoxes&) = delete;
};

// A program that no operator watches (a command-line tool): every message
// box goes to `responder`, which answers it, every dialog is cancelled
// unseen, and the program's end goes to `alTerminar` (which must not
// return). Nothing waits for a click.
void SetUnattended(std::function<int(const ShownBox&)> responder, std::function<void(int)> alTerminar);

// While a run that nobody watches goes on (the start-up layer's unattended
// scope sets it for its lifetime), no message box or dialog reaches the
// operator, a handler or a responder: every box goes to `retener`, which
// keeps its notice and returns the answer; every dialog is handed to it as a
// box (its title) and cancelled unseen. An empty function ends it.
void SetRetenedor(std::function<int(const ShownBox&)> retener);

namespace testing {
// Queues answers for the next message boxes. With none queued a box is
// answered with its default (the first button) and recorded.
void QueueAnswer(int answer);
// A handler that answers the message boxes for which no answer is queued
// (it sees prompt, style and title, and may act before answering).
void SetBoxHandler(std::function<int(const ShownBox&)> handler);
// A handler that is called for each dialog instead of its own event loop; it
// can fill the dialog's fields and returns the result code.
void SetDialogHandler(std::function<int(QDialog&)> handler);
// Called for each message box as it is shown (before its answer is taken),
// to look at the windows behind it.
void SetBoxObserver(std::function<void(const ShownBox&)> observer);
// Windows that ShowWindow was asked for are passed here (may be empty).
void SetWindowHandler(std::function<void(QWidget&)> handler);
// Answers whether the desktop could open a link or file (opened: true when
// none is set); the opening is recorded either way.
void SetOpenHandler(std::function<bool(const QString&)> handler);
// The links and files opened.
std::vector<QString>& Opened();
std::vector<ShownBox>& Shown();
// Replaces the program's end: the handler must not return (throw instead).
void SetEndHandler(std::function<void(int)> handler);
// Restores everything (answers, handlers, lists).
void Reset();
// Whether a test is driving the seam (no real dialog may be shown).
bool Active();
void SetActive(bool active);
}  // namespace testing

// Thrown by the end handler that tests install.
struct ProgramEnded {
    int code;
};

}  // namespace kv::ui
