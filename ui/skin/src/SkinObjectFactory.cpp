#include <memory>

#include "skin/SkinObject.h"

CSkinObject* CreateSkinObject(const CSkinObject& entry) {
  // pending K2: the typed objects; until then a plain copy keeps the entry's values.
  auto object = std::make_unique<CSkinObject>();
  object->CopyEntry(entry);
  return object.release();
}
