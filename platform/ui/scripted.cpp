/*
 * Stands in for the real desktop by answering dialogs from queues, oldest answer first, and
 * logging each in shown_. A dialog that finds no usable answer gets a default and usually an entry
 * in problems_. The constructor installs the object and keeps the former desktop for the
 * destructor to restore, so nested instances must end in reverse order.
 */
#include "ui/scripted.h"

#include "ui/application.h"
#include "ui/form.h"

#include <QPointer>

namespace ui {

ScriptedDesktop::ScriptedDesktop() : previous_(SetDesktop(this)) {}

ScriptedDesktop::~ScriptedDesktop() { SetDesktop(previous_); }

std::vector<std::string> ScriptedDesktop::messageTexts() const
{
    std::vector<std::string> r;
    for (const Shown& s : shown_)
        if (s.kind == Kind::Message) r.push_back(s.text);
    return r;
}

const ScriptedDesktop::Shown* ScriptedDesktop::lastMessage() const
{
    for (auto it = shown_.rbegin(); it != shown_.rend(); ++it)
        if (it->kind == Kind::Message) return &*it;
    return nullptr;
}

std::vector<std::string> ScriptedDesktop::opened() const
{
    std::vector<std::string> r;
    for (const Shown& s : shown_)
        if (s.kind == Kind::OpenUrl || s.kind == Kind::OpenFile) r.push_back(s.text);
    return r;
}

bool ScriptedDesktop::allAnswersUsed() const
{
    return messages_.empty() && inputs_.empty() && files_.empty() && prints_.empty() && modals_.empty();
}

void ScriptedDesktop::clear()
{
    messages_.clear();
    inputs_.clear();
    files_.clear();
    prints_.clear();
    modals_.clear();
    shown_.clear();
    problems_.clear();
    clipboard.clear();
}

int ScriptedDesktop::Message(const MessageRequest& r)
{
    const MsgDlgButtons buttons = r.buttons ? r.buttons : mbOK;
    int result;
    // A queued answer goes to the next message even if that one is OK-only, so a notice shown
    // before a question takes the answer meant for the question.
    if (!messages_.empty()) {
        result = messages_.front();
        messages_.pop_front();
    } else if (buttons == mbOK) {
        result = mrOk;
    } else {
        // Yes/No gives mrNo, Yes/No/Cancel gives mrCancel.
        result = (buttons & mbCancel) ? mrCancel : (buttons & mbNo) ? mrNo : (buttons & mbOK) ? mrOk : mrYes;
        problems_.push_back("unanswered message: " + r.text);
    }
    shown_.push_back({Kind::Message, r.text, r.caption, r.type, buttons, result});
    return result;
}

bool ScriptedDesktop::InputQuery(const std::string& caption, const std::string& prompt, std::string& value)
{
    // Stays empty in two cases: a queued nullopt is a deliberate cancel, while an empty queue
    // cancels too but is noted as a problem. On cancel the caller's value is left untouched.
    std::optional<std::string> answer;
    if (!inputs_.empty()) {
        answer = inputs_.front();
        inputs_.pop_front();
    } else {
        problems_.push_back("unanswered input: " + prompt);
    }
    shown_.push_back({Kind::Input, prompt, caption, MsgDlgType::Custom, 0, answer ? mrOk : mrCancel});
    if (!answer) return false;
    value = *answer;
    return true;
}

bool ScriptedDesktop::FileDialog(FileRequest& r)
{
    std::optional<std::string> answer;
    if (!files_.empty()) {
        answer = files_.front();
        files_.pop_front();
    } else {
        problems_.push_back("unanswered file dialog: " + r.title);
    }
    shown_.push_back({Kind::File, r.title, r.filter, MsgDlgType::Custom, 0, answer ? mrOk : mrCancel});
    if (!answer) return false;
    r.fileName = *answer;
    return true;
}

bool ScriptedDesktop::PrintDialog(PrintRequest& r)
{
    PrintAnswer a{false, {}};
    if (!prints_.empty()) {
        a = prints_.front();
        prints_.pop_front();
    } else {
        problems_.push_back("unanswered print dialog");
    }
    shown_.push_back({Kind::Print, {}, {}, MsgDlgType::Custom, 0, a.ok ? mrOk : mrCancel});
    // An empty printer name keeps the printer already in the request.
    if (a.ok && !a.printer.empty()) r.printer = a.printer;
    return a.ok;
}

void ScriptedDesktop::OpenDocument(const std::string& target, bool isUrl)
{
    shown_.push_back({isUrl ? Kind::OpenUrl : Kind::OpenFile, target, {}, MsgDlgType::Custom, 0, 0});
}

void ScriptedDesktop::RunModal(Form& form)
{
    // An action may delete the form, so the pointer is checked again on each pass.
    QPointer<Form> alive(&form);
    shown_.push_back({Kind::Modal, form.Name(), form.Caption(), MsgDlgType::Custom, 0, 0});
    // An index, because dialogs opened by the actions append to shown_ and may move its elements.
    const size_t record = shown_.size() - 1;
    for (;;) {
        if (!alive || form.Destroying()) return;
        // If CloseModal refuses, the loop goes on and the next action can correct the form.
        if (form.ModalResult() != mrNone && form.CloseModal()) break;
        if (!form.Visible()) break;
        // Only the front action is looked at; one named for another form stays queued for that
        // form, and this one is closed.
        if (modals_.empty() || (!modals_.front().formName.empty() && modals_.front().formName != form.Name())) {
            problems_.push_back("modal form left open: " + form.Name());
            form.SetModalResult(mrCancel);
            if (!form.CloseModal()) {
                problems_.push_back("modal form refused to close: " + form.Name());
                form.SetModalResult(mrCancel);
                break;
            }
            break;
        }
        ModalAction action = std::move(modals_.front().action);
        // Removed before it runs, so a modal form opened inside the action takes the following
        // entry.
        modals_.pop_front();
        Application::Instance().Dispatch(&form, [&] { action(form); });
    }
    if (alive) shown_[record].result = form.ModalResult();
}

} // namespace ui
