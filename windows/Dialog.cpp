/*
 * Describes the About window and its three controls, opens it on request and closes it from its
 * button. m_form links the two ends: the Load event sets it and the Unload event clears it.
 */
#include "windows/Dialog.h"

platform::FormDefinition Dialog::Definition() {
    using platform::ControlKind;
    platform::FormDefinition definition;
    definition.name = "Dialog";
    definition.caption = "关于本课件";
    definition.frame = platform::FrameStyle::FixedDialog;
    definition.showInTaskbar = false;
    definition.clientLeft = 2760;
    definition.clientTop = 3750;
    definition.clientWidth = 3855;
    definition.clientHeight = 1710;
    definition.font = {"宋体", 9, 400, 134};
    definition.controls = {
        {ControlKind::Button, "OKButton", "确定", 2400, 360, 1215, 375},
        {ControlKind::Label, "Label1", "单位：Ostrelin", 360, 360, 1815, 375},
        {ControlKind::Label, "Label2", "作者：Tovanek", 360, 1080, 3135, 375},
    };
    return definition;
}

void Dialog::Show() {
    // Passes this object as the receiver of events. m_form is tested again afterwards because the
    // Load event, not this call's result, fills it in.
    if (m_form == nullptr) m_system.Load(Definition(), *this);
    if (m_form != nullptr) m_form->Show();
}

void Dialog::Click(std::string_view name, platform::ItemIndex /*index*/) {
    // The Unload event sets m_form to null, so the next Show loads a new window.
    if (name == "OKButton" && m_form != nullptr) m_form->Unload();
}
