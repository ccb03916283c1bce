// Starts the dialog layer as the editor does, opens its file dialog and
// compares the dialog's Cancel button with the text expected for the
// locale the test set:
//   dlg_toolkit_language_probe EXPECTED_CANCEL_TEXT
#include <cstdio>
#include <string>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>

#include "platform/dlg/application.h"
#include "platform/dlg/file_dialog.h"

namespace {

class Probe : public dlg::Application {
public:
    bool InitInstance() override {
        QTimer::singleShot(0, [this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            if (auto* buttons = dialog->findChild<QDialogButtonBox*>()) {
                if (QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel)) {
                    cancelText = cancel->text().toStdString();
                }
            }
            dialog->reject();
        });
        dlg::RunFileDialog(nullptr, {});
        return false;
    }
    std::string cancelText = "(no Cancel button found)";
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s EXPECTED_CANCEL_TEXT\n", argv[0]);
        return 2;
    }
    const std::string expected = argv[1];
    Probe probe;
    probe.Run(argc, argv);
    if (probe.cancelText != expected) {
        std::fprintf(stderr, "the file dialog's Cancel button reads \"%s\", expected \"%s\"\n",
                     probe.cancelText.c_str(), expected.c_str());
        return 1;
    }
    std::printf("Cancel reads \"%s\"\n", probe.cancelText.c_str());
    return 0;
}
