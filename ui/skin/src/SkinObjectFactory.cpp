/*
 * Builds the typed object that matches an entry's type and gives the caller ownership of it.
 */
#include <memory>

#include "skin/SkinObject.h"
#include "skin/SkinTypedObjects.h"

CSkinObject* CreateSkinObject(const CSkinObject& entry) {
  std::unique_ptr<CSkinObject> object;
  switch (entry.GetType()) {
    case SKIN_BASE: object = std::make_unique<CSkinBase>(entry); break;
    case SKIN_BMP: object = std::make_unique<CSkinBmp>(entry); break;
    case SKIN_INFO: object = std::make_unique<CSkinInfo>(entry); break;
    case SKIN_ZOOM: object = std::make_unique<CSkinZoom>(entry); break;
    case SKIN_BTN: object = std::make_unique<CSkinBtn>(entry); break;
    case SKIN_SLD: object = std::make_unique<CSkinSld>(entry); break;
    case SKIN_EDIT: object = std::make_unique<CSkinEdit>(entry); break;
    default:
      // An unknown type still gets an object, so the result is never null; the plain class takes
      // the description through CopyEntry.
      object = std::make_unique<CSkinObject>();
      object->CopyEntry(entry);
      break;
  }
  return object.release();
}
