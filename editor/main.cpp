/*
 * The global application object, whose Run result main returns.
 */
#include "editor/application.h"

CApplication theApp;

int main(int argc, char** argv) {
    return theApp.Run(argc, argv);
}
