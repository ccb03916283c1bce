#include "platform/dlg/application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace dlg {
namespace {

Application* instance = nullptr;

}  // namespace

Application::Application() {
    instance = this;
}

Application::~Application() {
    if (instance == this) instance = nullptr;
}

Application* Application::Instance() {
    return instance;
}

int Application::Run(int& argc, char** argv) {
    QApplication app(argc, argv);
    // The toolkit's own texts (file dialogs, standard buttons) in the user's
    // language; without a translation for it they stay English.
    QTranslator toolkitTexts;
    if (toolkitTexts.load(QLocale(), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        app.installTranslator(&toolkitTexts);
    }
    InitInstance();
    return 0;
}

}  // namespace dlg
