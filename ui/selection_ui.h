#pragma once
// msg::CSelectionUI: a button of a message box, made from a ButtonInfo. The box recognises it by the
// interface "Selection" and runs its action when it is clicked.
#include "skinui/controls/button.h"
#include "ui/message_box.h"

namespace msg {

class CSelectionUI : public SkinUI::CButtonUI {
public:
    explicit CSelectionUI(ButtonInfo info);
    ~CSelectionUI() override;
    void* GetInterface(std::wstring_view name) override;

    const ButtonInfo& info() const { return info_; }

private:
    ButtonInfo info_;
};

}  // namespace msg
