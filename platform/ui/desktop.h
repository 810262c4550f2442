#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class Form;

enum class MsgDlgType { Warning, Error, Information, Confirmation, Custom };
using MsgDlgButtons = unsigned;
constexpr MsgDlgButtons mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8, mbAbort = 16, mbRetry = 32, mbIgnore = 64;
constexpr MsgDlgButtons mbYesNo = mbYes | mbNo, mbYesNoCancel = mbYes | mbNo | mbCancel, mbOKCancel = mbOK | mbCancel;

struct MessageRequest {
    std::string text;
    std::string caption; // empty: the caption of the dialog type
    MsgDlgType type = MsgDlgType::Information;
    MsgDlgButtons buttons = mbOK;
};

struct FileRequest {
    bool save = false;
    std::string title;
    std::string filter;     // "Arquivos pdf (*.pdf)|*.pdf|..." pairs of description and patterns
    std::string defaultExt; // without the dot
    std::string initialDir;
    std::string fileName; // in: proposed name; out: the chosen path
    bool overwritePrompt = false;
};

struct PrintRequest {
    bool setupOnly = false;
    bool pageNumbers = false;
    int minPage = 1, maxPage = 9999;
    // In and out:
    std::string printer; // empty: the default printer
    int copies = 1;
    bool allPages = true;
    int fromPage = 0, toPage = 0;
    // Out: the file the dialog's "print to file" chose (a PDF); empty for a printer.
    std::string outputFile;
};

// Everything that reaches the person at the screen or the desktop goes through this seam:
// message dialogs, input boxes, file and print dialogs, the clipboard, opening documents and
// the modal loop of forms. The Qt implementation serves by default; tests install a scripted one.
class Desktop {
public:
    virtual ~Desktop() = default;
    // Returns the modal result of the button pressed (mrOk, mrYes, ...).
    virtual int Message(const MessageRequest& request) = 0;
    // Returns false when the person cancelled; value is in and out.
    virtual bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) = 0;
    virtual bool FileDialog(FileRequest& request) = 0;
    virtual bool PrintDialog(PrintRequest& request) = 0;
    virtual void SetClipboardText(const std::string& text) = 0;
    virtual std::string ClipboardText() = 0;
    // Opens an http(s) address or a local file with the desktop's program (already checked).
    virtual void OpenDocument(const std::string& target, bool isUrl) = 0;
    // Runs the modal loop of a shown modal form until its modal result is set and it agreed to
    // close (Form::CloseModal).
    virtual void RunModal(Form& form) = 0;
};

Desktop& CurrentDesktop();
// Installs a desktop (not owned); nullptr restores the Qt one. Returns the previous one.
Desktop* SetDesktop(Desktop* desktop);

// The Qt implementation.
std::unique_ptr<Desktop> MakeQtDesktop();

// ---- The dialogs as the forms call them ----

int MessageDlg(const std::string& text, MsgDlgType type, MsgDlgButtons buttons);
int MessageDlgCaption(const std::string& caption, const std::string& text, MsgDlgType type, MsgDlgButtons buttons);
void ShowMessage(const std::string& text);
bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value);
// Cancel returns the default text.
std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultText);

namespace Clipboard {
void SetAsText(const std::string& text);
std::string AsText();
} // namespace Clipboard

// Opens an address with the desktop's program; only http and https addresses are opened,
// anything else raises an error and runs nothing.
void OpenUrl(const std::string& url);
// Opens an existing local file with the desktop's program (e.g. a written spreadsheet).
void OpenFile(const std::string& path);
// True when url is an http or https address with a host.
bool IsWebAddress(const std::string& url);

} // namespace ui
