// The reference pictures read by WIC's PNG decoder, which has nothing to do with its BMP one.
#include "platform/blit/tests/ReferenceImage.h"

#include <atomic>
#include <string>

// After our headers: Windows' macros share names with the blit layer's interface.
#include <wincodec.h>
#include <windows.h>

namespace gdi::testing {

namespace {

// Takes the pointer by reference to clear it, and accepts null, because a failed step leaves the
// later pointers unset.
template <class Interface>
void release(Interface*& pointer) {
    if (pointer != nullptr) pointer->Release();
    pointer = nullptr;
}

}  // namespace

// The steps are joined with &&, so the first failure skips the rest and the result stays empty;
// the clean-up below runs either way.
std::optional<ReferenceImage> readReference(const std::filesystem::path& png) {
    const HRESULT apartment = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IWICImagingFactory* factory = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    std::optional<ReferenceImage> result;
    UINT width = 0, height = 0;
    if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_PPV_ARGS(&factory))) &&
        SUCCEEDED(factory->CreateDecoderFromFilename(png.wstring().c_str(), nullptr, GENERIC_READ,
                                                     WICDecodeMetadataCacheOnDemand, &decoder)) &&
        SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(frame->GetSize(&width, &height)) &&
        SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
        SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone,
                                        nullptr, 0.0, WICBitmapPaletteTypeCustom))) {
        ReferenceImage reference{std::int32_t(width), std::int32_t(height),
                                 std::vector<std::uint32_t>(std::size_t(width) * height)};
        if (SUCCEEDED(converter->CopyPixels(nullptr, width * 4, width * height * 4,
                                            reinterpret_cast<BYTE*>(reference.pixels.data())))) {
            for (std::uint32_t& pixel : reference.pixels) pixel &= 0xFFFFFF;
            result = std::move(reference);
        }
    }
    // The COM objects must go before CoUninitialize, which may unload the libraries their code
    // lives in.
    release(converter);
    release(frame);
    release(decoder);
    release(factory);
    // Balances a successful CoInitializeEx, including S_FALSE for a thread already initialised. A
    // failed call must not be balanced.
    if (SUCCEEDED(apartment)) CoUninitialize();
    return result;
}

bool underWine() {
    // Wine's ntdll exports wine_get_version, which Windows' own does not.
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

ScratchFolder::ScratchFolder(const char* prefix) {
    // The process id separates test programs running at once, and the counter separates folders
    // within one program.
    static std::atomic<int> made{0};
    m_path = std::filesystem::temp_directory_path() /
             (std::string(prefix) + "-" + std::to_string(GetCurrentProcessId()) + "-" +
              std::to_string(++made));
    // Process ids are reused, so a folder left by an earlier run may bear this name.
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
}

ScratchFolder::~ScratchFolder() {
    // The overload with an error code keeps a failed removal, such as of a file still open, from
    // throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

}  // namespace gdi::testing
