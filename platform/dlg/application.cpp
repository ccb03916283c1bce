#include "platform/dlg/application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dlg/message_box.h"

namespace dlg {
namespace {

Application* instance = nullptr;

// The status when no display could be opened: the usual status of a program
// that failed, not the abort that the toolkit would end with.
constexpr int kNoDisplayStatus = EXIT_FAILURE;

struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};

// What the toolkit says while the application object is made. It is held
// back, because a failed start would otherwise print several lines and
// advice to reinstall the program. The toolkit's own threads may speak too.
std::mutex heldLock;
std::vector<HeldMessage>* held = nullptr;  // null once the start is over
QtMessageHandler passOn = nullptr;         // the handler from before the start

// "NAME is "VALUE"" or "NAME is not set".
std::string Setting(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::string(name) + " is not set";
    return std::string(name) + " is \"" + value + "\"";
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The toolkit's own words on why it could not start. A platform plugin's
// messages say why it could not reach its display; the plugin loader's say
// only that the plugin failed, or that it was not found. Failing both, the
// first sentence of the fatal message, which alone carries no advice.
std::string Reasons(const QString& fatal) {
    std::vector<std::string> fromPlugins;
    std::vector<std::string> fromLoader;
    for (const HeldMessage& message : *held) {
        if (message.type == QtDebugMsg || message.type == QtInfoMsg) continue;
        if (StartsWith(message.category, "qt.qpa.plugin")) {
            fromLoader.push_back(message.text.trimmed().toStdString());
        } else if (StartsWith(message.category, "qt.qpa.")) {
            fromPlugins.push_back(message.text.trimmed().toStdString());
        }
    }
    std::vector<std::string>& chosen = fromPlugins.empty() ? fromLoader : fromPlugins;
    if (chosen.empty()) chosen.push_back(fatal.section(QLatin1Char('.'), 0, 0).trimmed().toStdString());
    std::string joined;
    for (const std::string& reason : chosen) {
        if (!joined.empty()) joined += "; ";
        joined += reason;
    }
    for (char& c : joined) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return joined;
}

// While the application object is made, the only fatal message is the
// platform plugin's failure to start: no plugin could open a display. It
// ends the program here with one line; the toolkit would abort after it.
void HoldStartupMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    std::unique_lock lock(heldLock);
    if (held == nullptr) {
        lock.unlock();
        passOn(type, context, text);
        return;
    }
    if (type != QtFatalMsg) {
        held->push_back({type, context.category != nullptr ? context.category : "", text});
        return;
    }
    std::string settings = Setting("DISPLAY") + ", " + Setting("WAYLAND_DISPLAY");
    if (std::getenv("QT_QPA_PLATFORM") != nullptr) settings += ", " + Setting("QT_QPA_PLATFORM");
    std::fprintf(stderr, "%s: no display could be opened (%s): %s\n", ProgramName().c_str(), settings.c_str(),
                 Reasons(text).c_str());
    std::fflush(stderr);
    // Nothing of the program has run yet: there is nothing to save or close.
    std::_Exit(kNoDisplayStatus);
}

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
    std::vector<HeldMessage> startMessages;
    {
        std::lock_guard lock(heldLock);
        held = &startMessages;
        passOn = qInstallMessageHandler(HoldStartupMessage);
    }
    QApplication app(argc, argv);
    {
        std::lock_guard lock(heldLock);
        qInstallMessageHandler(passOn);
        held = nullptr;
    }
    // The toolkit started: what it said on the way is passed on as it would
    // have been.
    for (const HeldMessage& message : startMessages) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
        passOn(message.type, context, message.text);
    }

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
