#include "platform/dlg/application.h"

#include <QApplication>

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
    InitInstance();
    return 0;
}

}  // namespace dlg
