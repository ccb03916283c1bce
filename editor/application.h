// The editor's application: runs the main dialog modally; the program ends
// with it.
#pragma once

#include "platform/dlg/application.h"

class CApplication : public dlg::Application {
public:
    bool InitInstance() override;
};
