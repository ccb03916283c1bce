// The application object: owns the toolkit's application for the run and
// starts the program's own start-up. Exactly one may exist.
#pragma once

namespace dlg {

class Dialog;

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Starts the toolkit, then InitInstance; the program ends when it returns.
    int Run(int& argc, char** argv);

    // The program's start-up. Its result says whether a message loop of the
    // application's own would follow; this layer has none, so it only ends.
    virtual bool InitInstance() = 0;

    // The window that stands for the application (owner of message boxes
    // shown without an owner). May be null.
    void SetMainWindow(Dialog* dialog) { mainWindow_ = dialog; }
    Dialog* MainWindow() const { return mainWindow_; }

    // The one instance, or null before construction and after destruction.
    static Application* Instance();

private:
    Dialog* mainWindow_ = nullptr;
};

}  // namespace dlg
