// The published properties of TTrayIcon, in the order its class declares them.
#include "tray/TrayRegister.h"

#include "system/classlib/ClassRegistry.h"
#include "tray/TrayIcon.h"

void register_tray() {
    // A stored picture goes straight into the owned icon object, as a form loads it; the shell
    // hears of it with the first add.
    RegisterClass<TTrayIcon, TComponent>("TTrayIcon")
        .Property("Enabled", &TTrayIcon::SetEnabled)
        .Object("Icon", &TTrayIcon::Icon)
        .Property("OnClick", &TTrayIcon::SetOnClick)
        .Property("OnDblClick", &TTrayIcon::SetOnDblClick)
        .Property("OnMouseDown", &TTrayIcon::SetOnMouseDown)
        .Property("OnMouseUp", &TTrayIcon::SetOnMouseUp)
        .Property("Tip", &TTrayIcon::SetTip);
}
