/*
 * Draws teletext cells from the character, colour and attribute arrays through the page's font.
 * Each Draw call flips the flash phase, so the pace of the calls sets the pace of the blinking.
 */
#include "viewer/TeletextFont.h"
#include "viewer/TeletextPage.h"

void CTeletextPage::Draw(HDC dc, int first, int end, BOOL clockOnly) {
  m_bFlashOn = !m_bFlashOn;
  if (first < 0) first = 0;
  if (end > kCells) end = kCells;
  if (clockOnly) {
    // The last eight cells of a 40-column top row are drawn whatever range was asked for.
    for (int n = 32; n < 40; ++n) DrawCell(dc, n);
    for (int n = first; n < end; ++n)
      if (m_attrs[n] & TTX_ATTR_FLASH) DrawCell(dc, n);
    return;
  }
  for (int n = first; n < end; ++n) DrawCell(dc, n);
}

void CTeletextPage::DrawCell(HDC dc, int cell) {
  if (!m_pFont || cell < 0 || cell >= kCells) return;
  const BYTE attr = m_attrs[cell];
  // There is no reveal command, so concealed text never shows.
  const bool hidden = (attr & TTX_ATTR_CONCEAL) || ((attr & TTX_ATTR_FLASH) && !m_bFlashOn);
  // The low four bits are the foreground and the high four the background: 0x47 is 7 on 4. Hidden
  // cells still get their background.
  m_pFont->DrawChar(dc, m_colours[cell] & 0x0F, m_colours[cell] >> 4, cell % kColumns, cell / kColumns, m_chars[cell],
                    attr, hidden ? FALSE : TRUE);
}
