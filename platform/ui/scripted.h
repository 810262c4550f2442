#pragma once
#include "ui/desktop.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// A desktop for tests: answers come from queues the test fills, everything shown is recorded,
// nothing blocks. Installs itself while alive.
//
// Modal forms: each ShowModal takes the next scripted action (optionally meant for a form of
// a given name) and runs it as the person would act while the form is up (errors go to the
// application's handler); actions are taken until the form has closed. A modal form left
// open when no action is left is closed with mrCancel and recorded as a problem.
// Dialogs without a scripted answer: OK-only messages answer OK; any other choice answers
// Cancel (or No, or the first button) and is recorded as a problem.
class ScriptedDesktop : public Desktop {
public:
    enum class Kind { Message, Input, File, Print, Modal, OpenUrl, OpenFile };
    struct Shown {
        Kind kind;
        std::string text;    // message text, input prompt, file dialog title, form name, opened target
        std::string caption; // dialog caption or form caption
        MsgDlgType type = MsgDlgType::Information;
        MsgDlgButtons buttons = 0;
        int result = 0;
    };
    using ModalAction = std::function<void(Form&)>;

    ScriptedDesktop();
    ~ScriptedDesktop() override;

    // ---- scripting
    void AnswerMessage(int result) { messages_.push_back(result); }
    void AnswerInput(std::optional<std::string> text) { inputs_.push_back(std::move(text)); }
    void AnswerFile(std::optional<std::string> path) { files_.push_back(std::move(path)); }
    void AnswerPrint(bool ok, const std::string& printer = {}) { prints_.push_back({ok, printer}); }
    void OnModal(ModalAction action, const std::string& formName = {})
    {
        modals_.push_back({formName, std::move(action)});
    }
    std::string clipboard;

    // ---- record
    const std::vector<Shown>& shown() const { return shown_; }
    std::vector<std::string> messageTexts() const;
    const Shown* lastMessage() const;
    std::vector<std::string> opened() const;
    const std::vector<std::string>& problems() const { return problems_; }
    bool allAnswersUsed() const;
    void clear();

    // ---- Desktop
    int Message(const MessageRequest& request) override;
    bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
    bool FileDialog(FileRequest& request) override;
    bool PrintDialog(PrintRequest& request) override;
    void SetClipboardText(const std::string& text) override { clipboard = text; }
    std::string ClipboardText() override { return clipboard; }
    void OpenDocument(const std::string& target, bool isUrl) override;
    void RunModal(Form& form) override;

private:
    struct Modal {
        std::string formName;
        ModalAction action;
    };
    struct PrintAnswer {
        bool ok;
        std::string printer;
    };
    Desktop* previous_;
    std::deque<int> messages_;
    std::deque<std::optional<std::string>> inputs_;
    std::deque<std::optional<std::string>> files_;
    std::deque<PrintAnswer> prints_;
    std::deque<Modal> modals_;
    std::vector<Shown> shown_;
    std::vector<std::string> problems_;
};

} // namespace ui
