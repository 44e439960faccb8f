// Windows' decoder behind the loader's seam: the Windows Imaging Component's BMP decoder,
// asked for by its container format so that no other format is tried, converted to 32-bit BGR.
#include "ImageDecoder.h"

// After the blit layer's headers: Windows' macros share names with its interface.
#include <wincodec.h>
#include <windows.h>

namespace gdi {
namespace {

// Releases a COM interface when it goes out of scope.
template <class Interface>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() {
        if (m_pointer != nullptr) m_pointer->Release();
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    Interface* operator->() const { return m_pointer; }
    Interface* get() const { return m_pointer; }
    Interface** out() { return &m_pointer; }

private:
    Interface* m_pointer = nullptr;
};

// COM on this thread while the decoder needs it.
class ComApartment {
public:
    ComApartment() : m_result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComApartment() {
        if (SUCCEEDED(m_result)) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    // A thread already in another apartment can use WIC all the same: it is free-threaded.
    bool usable() const { return SUCCEEDED(m_result) || m_result == RPC_E_CHANGED_MODE; }

private:
    HRESULT m_result;
};

// The first frame of a .bmp file held in memory, and the factory that made it.
class BmpFrame {
public:
    explicit BmpFrame(std::span<const std::uint8_t> file) {
        if (!m_apartment.usable() || file.size() > MAXDWORD) return;
        if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_PPV_ARGS(m_factory.out()))) ||
            FAILED(m_factory->CreateStream(m_stream.out())) ||
            // WIC only reads the memory, though the call takes it as writable.
            FAILED(m_stream->InitializeFromMemory(const_cast<BYTE*>(file.data()),
                                                  static_cast<DWORD>(file.size()))) ||
            FAILED(m_factory->CreateDecoder(GUID_ContainerFormatBmp, nullptr, m_decoder.out())) ||
            FAILED(m_decoder->Initialize(m_stream.get(), WICDecodeMetadataCacheOnDemand)) ||
            FAILED(m_decoder->GetFrame(0, m_frame.out()))) {
            return;
        }
        m_ready = true;
    }
    bool ready() const { return m_ready; }
    IWICImagingFactory* factory() const { return m_factory.get(); }
    IWICBitmapFrameDecode* frame() const { return m_frame.get(); }

private:
    ComApartment m_apartment;
    ComPtr<IWICImagingFactory> m_factory;
    ComPtr<IWICStream> m_stream;
    ComPtr<IWICBitmapDecoder> m_decoder;
    ComPtr<IWICBitmapFrameDecode> m_frame;
    bool m_ready = false;
};

class WicImageDecoder : public ImageDecoder {
public:
    std::optional<ImageSize> declaredSize(std::span<const std::uint8_t> file) const override {
        const BmpFrame bmp(file);
        UINT width = 0, height = 0;
        if (!bmp.ready() || FAILED(bmp.frame()->GetSize(&width, &height)) ||
            width > UINT(INT32_MAX) || height > UINT(INT32_MAX)) {
            return std::nullopt;
        }
        return ImageSize{std::int32_t(width), std::int32_t(height)};
    }

    bool decode(std::span<const std::uint8_t> file, const PixelView& pixels) const override {
        const BmpFrame bmp(file);
        UINT width = 0, height = 0;
        if (!bmp.ready() || FAILED(bmp.frame()->GetSize(&width, &height)) ||
            width != UINT(pixels.width) || height != UINT(pixels.height)) {
            return false;
        }
        // BGRX bytes, read as a little-endian word, are our 0xXXRRGGBB.
        ComPtr<IWICFormatConverter> converter;
        if (FAILED(bmp.factory()->CreateFormatConverter(converter.out())) ||
            FAILED(converter->Initialize(bmp.frame(), GUID_WICPixelFormat32bppBGR,
                                         WICBitmapDitherTypeNone, nullptr, 0.0,
                                         WICBitmapPaletteTypeCustom))) {
            return false;
        }
        const UINT stride = UINT(pixels.stride) * 4;
        const UINT bytes = stride * UINT(pixels.height);
        return SUCCEEDED(
            converter->CopyPixels(nullptr, stride, bytes, reinterpret_cast<BYTE*>(pixels.pixels)));
    }
};

}  // namespace

const ImageDecoder& platformDecoder() {
    static const WicImageDecoder decoder;
    return decoder;
}

}  // namespace gdi
