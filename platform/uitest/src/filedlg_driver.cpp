// The file dialog's test driver: what a user does in it.
#include "mfc/filedlg.h"
#include "mfc/ui_test.h"

namespace mfc::test {

using mfc::detail::FileDialogDriver;

void OnNextFileDialog(std::function<void(CFileDialog*)> script) {
  win32::test::OnNextDialog([script](HWND outer) { script(FileDialogDriver::FromWindow(outer)); });
}

void FileDialogFolder(CFileDialog* dlg, const char* folder) { FileDialogDriver::Folder(dlg, folder); }
bool FileDialogChoose(CFileDialog* dlg, const char* name) { return FileDialogDriver::Choose(dlg, name); }
void FileDialogCancel(CFileDialog* dlg) { FileDialogDriver::Cancel(dlg); }

}  // namespace mfc::test
