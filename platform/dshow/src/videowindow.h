// The video renderers' common state: the video window (position, owner,
// style, visibility) and the picture (source and destination rectangles,
// the last frame for GetCurrentImage). The renderer's own thread draws the
// frames into the video window (video_presenter.h).
#pragma once

#include <memory>
#include <string>

#include "dshow/amvideo.h"
#include "dshow/control.h"
#include "dshow/vmr.h"
#include "sink.h"
#include "video_presenter.h"

namespace dshow {

// Keeps the settings of a video window and its picture, and feeds arriving frames to a presenter.
// Simple properties go through Put and Get, which hold m_csFilter around the field, and Put ends
// with Refresh so the presenter learns of the change. The picture rectangles go through PutRect
// instead, because their defaults depend on the format and the window. Derived renderers reach the
// aspect mode and the overlay through protected methods, and ViewNow gathers the settings into the
// one value the presenter draws by.
class CVideoSink : public CSinkFilter, public IVideoWindow, public IBasicVideo2 {
 public:
  CVideoSink(LPCSTR name, LPUNKNOWN outer, REFCLSID clsid, LPCWSTR pinName);
  ~CVideoSink() override;
  // Several bases bring an IUnknown each; this gives the class one set of its methods, which
  // forwards to the owner and so supports aggregation.
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  SARN_NO_DISPATCH
  HRESULT AcceptsType(const CMediaType* mt) override;  // uncompressed video
  HRESULT OnConnected(CSinkInputPin* pin) override;  // the frame size from VIDEOINFOHEADER
  HRESULT OnSample(CSinkInputPin* pin, IMediaSample* sample) override;
  void OnDisconnected(CSinkInputPin* pin) override;
  void OnBeginFlush(CSinkInputPin* pin) override;
  void OnEndFlush(CSinkInputPin* pin) override;
  void OnEndOfStream() override;  // EC_COMPLETE once the last picture has been shown
  STDMETHODIMP Stop() override;
  STDMETHODIMP Pause() override;
  STDMETHODIMP Run(REFERENCE_TIME start) override;
  // Asks the presenter, so it counts pictures presented and not samples received.
  uint64_t PicturesShown() { return m_presenter->Presented(); }
  SinkRecord Record() override;  // the last sample's bytes are those of the last frame

  // IVideoWindow
  STDMETHODIMP put_Caption(BSTR caption) override;
  STDMETHODIMP get_Caption(BSTR* caption) override;
  // The styles, auto-show, window state, palette and border colour are kept and handed back;
  // ViewNow reads none of them, so they do not alter the view.
  STDMETHODIMP put_WindowStyle(long v) override { return Put(&m_style, v); }
  STDMETHODIMP get_WindowStyle(long* v) override { return Get(m_style, v); }
  STDMETHODIMP put_WindowStyleEx(long v) override { return Put(&m_styleEx, v); }
  STDMETHODIMP get_WindowStyleEx(long* v) override { return Get(m_styleEx, v); }
  STDMETHODIMP put_AutoShow(long v) override { return Put(&m_autoShow, v); }
  STDMETHODIMP get_AutoShow(long* v) override { return Get(m_autoShow, v); }
  STDMETHODIMP put_WindowState(long v) override { return Put(&m_windowState, v); }
  STDMETHODIMP get_WindowState(long* v) override { return Get(m_windowState, v); }
  STDMETHODIMP put_BackgroundPalette(long v) override { return Put(&m_palette, v); }
  STDMETHODIMP get_BackgroundPalette(long* v) override { return Get(m_palette, v); }
  // Any non-zero value becomes OATRUE, which is -1. ViewNow compares with OATRUE, so a stored 1
  // would count as hidden.
  STDMETHODIMP put_Visible(long v) override { return Put(&m_visible, v ? OATRUE : OAFALSE); }
  STDMETHODIMP get_Visible(long* v) override { return Get(m_visible, v); }
  STDMETHODIMP put_Left(long v) override { return Put(&m_window.left, v); }
  STDMETHODIMP get_Left(long* v) override { return Get(m_window.left, v); }
  // Negative sizes are refused as in SetWindowPosition, and zero is allowed. The other three
  // values of the window stay as they are.
  STDMETHODIMP put_Width(long v) override { return v < 0 ? E_INVALIDARG : Put(&m_window.width, v); }
  STDMETHODIMP get_Width(long* v) override { return Get(m_window.width, v); }
  STDMETHODIMP put_Top(long v) override { return Put(&m_window.top, v); }
  STDMETHODIMP get_Top(long* v) override { return Get(m_window.top, v); }
  STDMETHODIMP put_Height(long v) override { return v < 0 ? E_INVALIDARG : Put(&m_window.height, v); }
  STDMETHODIMP get_Height(long* v) override { return Get(m_window.height, v); }
  STDMETHODIMP put_Owner(OAHWND owner) override;
  STDMETHODIMP get_Owner(OAHWND* owner) override;
  STDMETHODIMP put_MessageDrain(OAHWND drain) override;
  STDMETHODIMP get_MessageDrain(OAHWND* drain) override;
  STDMETHODIMP get_BorderColor(long* v) override { return Get(m_border, v); }
  STDMETHODIMP put_BorderColor(long v) override { return Put(&m_border, v); }
  STDMETHODIMP get_FullScreenMode(long* v) override { return Get(m_fullScreen, v); }
  // Normalised like put_Visible, as ViewNow compares this with OATRUE too.
  STDMETHODIMP put_FullScreenMode(long v) override { return Put(&m_fullScreen, v ? OATRUE : OAFALSE); }
  // Accepted without effect, so a player that calls these two does not fail.
  STDMETHODIMP SetWindowForeground(long) override { return S_OK; }
  STDMETHODIMP NotifyOwnerMessage(OAHWND, long, LONG_PTR, LONG_PTR) override { return S_OK; }
  STDMETHODIMP SetWindowPosition(long left, long top, long width, long height) override;
  STDMETHODIMP GetWindowPosition(long* left, long* top, long* width, long* height) override;
  STDMETHODIMP GetMinIdealImageSize(long* width, long* height) override;
  STDMETHODIMP GetMaxIdealImageSize(long* width, long* height) override;
  STDMETHODIMP GetRestorePosition(long* left, long* top, long* width, long* height) override;
  // Only remembered for IsCursorHidden; the view does not contain it.
  STDMETHODIMP HideCursor(long hide) override { return Put(&m_cursorHidden, hide ? OATRUE : OAFALSE); }
  STDMETHODIMP IsCursorHidden(long* hidden) override { return Get(m_cursorHidden, hidden); }

  // IBasicVideo
  STDMETHODIMP get_AvgTimePerFrame(REFTIME* time) override;
  STDMETHODIMP get_BitRate(long* rate) override;
  STDMETHODIMP get_BitErrorRate(long* rate) override;
  STDMETHODIMP get_VideoWidth(long* width) override;
  STDMETHODIMP get_VideoHeight(long* height) override;
  // The first single change turns the whole rectangle from default to set, so afterwards the
  // source no longer follows the frame size.
  STDMETHODIMP put_SourceLeft(long v) override { return PutRect(&m_source, &m_source.left, v); }
  // An unset m_source has 0 here, the same as the default rectangle, so SourceRect is not needed;
  // width and height do need it.
  STDMETHODIMP get_SourceLeft(long* v) override { return Get(m_source.left, v); }
  STDMETHODIMP put_SourceWidth(long v) override { return PutRect(&m_source, &m_source.width, v); }
  // The reference Get receives is to a temporary, which lives until the call has returned.
  STDMETHODIMP get_SourceWidth(long* v) override { return Get(SourceRect().width, v); }
  STDMETHODIMP put_SourceTop(long v) override { return PutRect(&m_source, &m_source.top, v); }
  STDMETHODIMP get_SourceTop(long* v) override { return Get(m_source.top, v); }
  STDMETHODIMP put_SourceHeight(long v) override { return PutRect(&m_source, &m_source.height, v); }
  STDMETHODIMP get_SourceHeight(long* v) override { return Get(SourceRect().height, v); }
  // As with the source, one change fixes all four values, and the destination stops following the
  // window's size.
  STDMETHODIMP put_DestinationLeft(long v) override { return PutRect(&m_dest, &m_dest.left, v); }
  STDMETHODIMP get_DestinationLeft(long* v) override { return Get(DestRect().left, v); }
  STDMETHODIMP put_DestinationWidth(long v) override { return PutRect(&m_dest, &m_dest.width, v); }
  STDMETHODIMP get_DestinationWidth(long* v) override { return Get(DestRect().width, v); }
  STDMETHODIMP put_DestinationTop(long v) override { return PutRect(&m_dest, &m_dest.top, v); }
  STDMETHODIMP get_DestinationTop(long* v) override { return Get(DestRect().top, v); }
  STDMETHODIMP put_DestinationHeight(long v) override { return PutRect(&m_dest, &m_dest.height, v); }
  STDMETHODIMP get_DestinationHeight(long* v) override { return Get(DestRect().height, v); }
  STDMETHODIMP SetSourcePosition(long left, long top, long width, long height) override;
  STDMETHODIMP GetSourcePosition(long* left, long* top, long* width, long* height) override;
  STDMETHODIMP SetDefaultSourcePosition() override;
  STDMETHODIMP SetDestinationPosition(long left, long top, long width, long height) override;
  STDMETHODIMP GetDestinationPosition(long* left, long* top, long* width, long* height) override;
  STDMETHODIMP SetDefaultDestinationPosition() override;
  STDMETHODIMP GetVideoSize(long* width, long* height) override;
  // AcceptsType is meant for uncompressed video and no palette is kept, so there are no entries to
  // give.
  STDMETHODIMP GetVideoPaletteEntries(long, long, long*, long*) override { return VFW_E_NO_PALETTE_AVAILABLE; }
  STDMETHODIMP GetCurrentImage(long* bufferSize, long* image) override;
  // Answers by the flag and not by comparing values: a source set to exactly the whole frame is
  // not the default.
  STDMETHODIMP IsUsingDefaultSource() override { return m_source.set ? S_FALSE : S_OK; }
  STDMETHODIMP IsUsingDefaultDestination() override { return m_dest.set ? S_FALSE : S_OK; }
  // IBasicVideo2
  STDMETHODIMP GetPreferredAspectRatio(long* aspectX, long* aspectY) override;

 protected:
  // Origin and size as the interfaces pass them, where a RECT has edges; ToRect converts.
  struct Rect {
    long left = 0, top = 0, width = 0, height = 0;
    // False means that SourceRect or DestRect supplies the default.
    bool set = false;
  };
  // Stores the value as it comes, so range checks and OATRUE normalising belong in the caller. T
  // can differ from long, as with the DWORD aspect mode.
  template <class T>
  HRESULT Put(T* field, long v) {
    {
      // The inner scope ends the lock before Refresh, because the presenter's thread takes the
      // same lock in ViewNow.
      CAutoLock l(&m_csFilter);
      *field = v;
    }
    Refresh();
    return S_OK;
  }
  // The null check comes before the lock, and the field is read under it. `field` is a reference,
  // so a member is read only once the lock is held.
  template <class T>
  HRESULT Get(const T& field, long* v) {
    if (!v) return E_POINTER;
    CAutoLock l(&m_csFilter);
    *v = field;
    return S_OK;
  }
  HRESULT PutRect(Rect* rect, long* field, long v);
  // The aspect-ratio mode of the renderers' aspect interfaces (0: none).
  HRESULT GetAspectMode(LPDWORD mode) {
    if (!mode) return E_POINTER;
    CAutoLock l(&m_csFilter);
    *mode = m_aspectMode;
    return S_OK;
  }
  // The mode is unsigned, so the upper bound is the only check. Without a mixer ViewNow treats 1
  // as letter box and every other value as stretched.
  HRESULT SetAspectMode(DWORD mode, DWORD highest) {  // E_INVALIDARG above highest
    if (mode > highest) return E_INVALIDARG;
    return Put(&m_aspectMode, static_cast<long>(mode));
  }
  // The mixer bitmap drawn over the picture (null: none).
  void SetOverlay(std::shared_ptr<const video::Overlay> overlay) {
    {
      CAutoLock l(&m_csFilter);
      // The overlay is const and replaced as a whole, so a view already handed out keeps the old
      // one alive. A changed overlay needs a new serial, or Renderer::Mix goes on using its scaled
      // copy.
      m_overlay = std::move(overlay);
    }
    Refresh();
  }
  // The presenter shows the view the settings give now.
  void Refresh();
  // Returned by value, with shared ownership of the overlay, so the presenter can use it without
  // holding the lock.
  video::View ViewNow();
  static RECT ToRect(const Rect& r);
  Rect SourceRect();  // the set one, else the whole frame
  Rect DestRect();    // the set one, else the window's client area

  std::wstring m_caption;
  long m_style = 0, m_styleEx = 0, m_autoShow = OATRUE, m_windowState = 1, m_palette = OATRUE;
  long m_visible = OAFALSE, m_border = 0, m_fullScreen = OAFALSE, m_cursorHidden = OAFALSE;
  DWORD m_aspectMode = 0;
  // Its set flag is not consulted; the window has a position from the start.
  Rect m_window{0, 0, 240, 180, true};
  Rect m_source, m_dest;
  // Window handles in automation's integer type; 0 means none, and without an owner nothing is
  // visible.
  OAHWND m_owner = 0, m_drain = 0;
  VIDEOINFOHEADER m_vih{};  // also the fields of a VIDEOINFOHEADER2 type
  // While false, the size, rate and aspect getters return VFW_E_NOT_CONNECTED and OnSample keeps
  // samples without queueing them.
  bool m_haveFormat = false;
  long m_aspectX = 1, m_aspectY = 1;  // the picture's shape (VIDEOINFOHEADER2's aspect, else its pixels)
  std::shared_ptr<const video::Frame> m_last;  // the last frame that came, also one too short to draw
  bool m_imageReady = false;                   // m_last came over the present connection
  // OnSample takes its frames from here; they are shared between m_last and the presenter, so a
  // frame must not be changed once queued.
  std::shared_ptr<video::Recycler<video::Frame>> m_frames = video::Recycler<video::Frame>::Make();
  std::shared_ptr<const video::Overlay> m_overlay;
  // The first input of an Overlay Mixer in front of this renderer: its aspect
  // mode and colour key are the picture's (held while connected).
  IMixerPinConfig2* m_mixer = nullptr;
  std::unique_ptr<video::Presenter> m_presenter;  // last: its thread reads the members above
};

}  // namespace dshow
