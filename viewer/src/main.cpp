/*
 * Starts the viewer by handing its names and version to display::RunProgram.
 */
#include "display/program.h"
#include "viewer/NorvueApp.h"

#ifndef SARN_VERSION
#define SARN_VERSION "0.0.0"
#endif

CNorvueApp theApp;

int main(int argc, char** argv) { return display::RunProgram(argc, argv, {"norvue", "Norvue", SARN_VERSION}); }
