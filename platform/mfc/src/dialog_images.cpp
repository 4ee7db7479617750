// Images of a dialog template's SS_ICON and SS_BITMAP statics, loaded by their ids.
#include <strings.h>

#include "gdi/gdi.h"
#include "mfc/app.h"
#include "mfc/dialog.h"
#include "win32/controls.h"
#include "win32/resource.h"

void CDialog::FreeTemplateImages() {
  for (auto& [image, icon] : m_templateImages) {
    if (icon)
      ::DestroyIcon(static_cast<HICON>(image));
    else
      ::DeleteObject(image);
  }
  m_templateImages.clear();
}

void CDialog::LoadTemplateImages() {
  FreeTemplateImages();
  auto res = win32::FindDialogResource(AfxGetResourceHandle(), m_lpszTemplateName);
  if (!res || !m_hWnd) return;
  // The controls stand in template order, so a -1 id (several statics share it) still finds its own.
  HWND child = ::GetWindow(m_hWnd, GW_CHILD);
  for (const win32::DialogItem& item : res->items) {
    HWND control = child;
    if (!control || ::GetDlgCtrlID(control) != item.id) control = ::GetDlgItem(m_hWnd, item.id);
    if (child) child = ::GetWindow(child, GW_HWNDNEXT);
    DWORD type = item.style & SS_TYPEMASK;
    if (item.textId < 0 || !control || strcasecmp(item.className.c_str(), "Static") != 0 ||
        (type != SS_ICON && type != SS_BITMAP))
      continue;
    UINT kind = type == SS_ICON ? IMAGE_ICON : IMAGE_BITMAP;
    HANDLE image = ::LoadImage(AfxGetResourceHandle(), MAKEINTRESOURCE(item.textId), kind, 0, 0, LR_DEFAULTCOLOR);
    if (!image) continue;  // a missing picture leaves the static empty, as it would be
    m_templateImages.emplace_back(image, kind == IMAGE_ICON);
    ::SendMessage(control, STM_SETIMAGE, kind, reinterpret_cast<LPARAM>(image));
  }
}
