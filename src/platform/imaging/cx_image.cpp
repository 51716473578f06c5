/*
 * Holds the picture in two buffers, colour rows and an optional alpha plane, and moves it to and
 * from files through the codecs. Load and Decode empty the image, then hand the decoder an adapter
 * whose Begin sizes the buffers and whose Row fills them, so Begin has to come before any Row.
 * LoadRows and DecodeRows choose the decoder by type and serve callers with their own row receiver
 * just as well. Failures come back as text, which the loading calls store after emptying the
 * image.
 */
#include "platform/imaging/cx_image.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/core/file_functions.h"
#include "platform/imaging/image_codecs.h"

bool CxImage::fail(const char* why)
{
    // Destroy also clears error_, so the reason is stored after it; why must therefore not point
    // into error_ itself.
    Destroy();
    error_ = why;
    return false;
}

bool CxImage::Create(DWORD width, DWORD height, WORD /*bpp*/)
{
    Destroy();
    if (width == 0 || height == 0 || width > DWORD(max_side) || height > DWORD(max_side))
        return fail("bad image size");
    // Rounds the row up to a multiple of 4: a width of 5 needs 15 bytes, and (15 + 3) & ~3 gives
    // 16.
    const int stride = int((width * 3 + 3) & ~3u);
    try {
        pixels_.assign(std::size_t(stride) * height, 0);
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    }
    // The sizes are set only once the pixels exist, so a failed allocation leaves IsValid false.
    width_ = int(width);
    height_ = int(height);
    stride_ = stride;
    return true;
}

void CxImage::Destroy()
{
    width_ = height_ = stride_ = 0;
    pixels_.clear();
    // clear alone keeps the capacity; shrink_to_fit asks for the memory itself to be given back.
    pixels_.shrink_to_fit();
    alpha_.clear();
    alpha_.shrink_to_fit();
    error_.clear();
}

BYTE* CxImage::GetBits(DWORD row)
{
    if (!IsValid() || row >= DWORD(height_))
        return nullptr;
    return pixels_.data() + std::size_t(stride_) * row;
}

const BYTE* CxImage::GetBits(DWORD row) const { return const_cast<CxImage*>(this)->GetBits(row); }

bool CxImage::AlphaCreate()
{
    if (!IsValid())
        return false;
    if (alpha_.empty()) {
        try {
            // A new plane starts fully opaque; a plane that already exists keeps its values.
            alpha_.assign(std::size_t(width_) * height_, 255);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    return true;
}

BYTE* CxImage::AlphaGetPointer(long x, long y)
{
    if (alpha_.empty() || x < 0 || y < 0 || x >= width_ || y >= height_)
        return nullptr;
    // Alpha rows have no padding, so the step is width_ here and not stride_ as in GetBits.
    return alpha_.data() + std::size_t(y) * width_ + x;
}

namespace {

// Rows into a whole image, made when the decoder names the size.
class image_rows : public CxImageRows {
public:
    explicit image_rows(CxImage& image) : image_(image) {}
    const char* Begin(int width, int height, bool alpha) override
    {
        if (!image_.Create(DWORD(width), DWORD(height), 24) || (alpha && !image_.AlphaCreate()))
            return "out of memory";
        alpha_ = alpha;
        return nullptr;
    }
    const char* Row(int y, const BYTE* pixels) override
    {
        // Decoders count rows from the top, the image from the bottom: with a height of 10, row 0
        // lands in row 9.
        const int w = int(image_.GetWidth()), from_bottom = int(image_.GetHeight()) - 1 - y;
        BYTE* bgr = image_.GetBits(DWORD(from_bottom));
        if (!alpha_) {
            // Copies only the pixel bytes; the padding at the row's end keeps the zeros Create put
            // there.
            std::memcpy(bgr, pixels, std::size_t(w) * 3);
            return nullptr;
        }
        BYTE* a = image_.AlphaGetPointer(0, from_bottom);
        for (int x = 0; x < w; ++x) {
            bgr[x * 3] = pixels[x * 4];
            bgr[x * 3 + 1] = pixels[x * 4 + 1];
            bgr[x * 3 + 2] = pixels[x * 4 + 2];
            a[x] = pixels[x * 4 + 3];
        }
        return nullptr;
    }

private:
    CxImage& image_;
    bool alpha_ = false;
};

}  // namespace

bool CxImage::Load(const AnsiString& path, DWORD type)
{
    Destroy();
    image_rows rows(*this);
    if (const char* why = LoadRows(path, type, rows))
        return fail(why);
    return true;
}

bool CxImage::Decode(const BYTE* data, std::size_t size, DWORD type)
{
    // Releases the old buffers before decoding starts, so data must not point into this image's
    // own pixels.
    Destroy();
    image_rows rows(*this);
    if (const char* why = DecodeRows(data, size, type, rows))
        return fail(why);
    return true;
}

const char* CxImage::LoadRows(const AnsiString& path, DWORD type, CxImageRows& rows)
{
    // A BMP file may be stored uncompressed: it is read a row at a time
    // rather than held whole beside the picture made of it.
    if (type == CXIMAGE_FORMAT_BMP)
        return image_codecs::decode_bmp_file(path, rows);
    std::string bytes;
    if (!platform::read_whole_file(path, bytes))
        return "cannot read the file";
    return DecodeRows(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), type, rows);
}

const char* CxImage::DecodeRows(const BYTE* data, std::size_t size, DWORD type, CxImageRows& rows)
{
    switch (type) {
    case CXIMAGE_FORMAT_BMP:
        return image_codecs::decode_bmp(data, size, rows);
    case CXIMAGE_FORMAT_PNG:
        return image_codecs::decode_png(data, size, rows);
    case CXIMAGE_FORMAT_JPG:
        return image_codecs::decode_jpeg(data, size, rows);
    default:
        return "unsupported image format";
    }
}

bool CxImage::Encode(std::string& out, DWORD type) const
{
    // The BMP and PNG encoders append to out, so anything left in it would end up in front of the
    // file.
    out.clear();
    if (!IsValid()) {
        error_ = "empty image";
        return false;
    }
    switch (type) {
    case CXIMAGE_FORMAT_BMP:
        return image_codecs::encode_bmp(*this, out);
    case CXIMAGE_FORMAT_PNG:
        return image_codecs::encode_png(*this, out);
    case CXIMAGE_FORMAT_JPG:
        return image_codecs::encode_jpeg(*this, out);
    default:
        error_ = "unsupported image format";
        return false;
    }
}

bool CxImage::Save(const AnsiString& path, DWORD type) const
{
    std::string bytes;
    // The file is encoded in memory first, so a failed encoding never touches the path.
    if (!Encode(bytes, type))
        return false;
    if (!platform::write_whole_file(path, bytes)) {
        error_ = "cannot write the file";
        return false;
    }
    return true;
}

DWORD image_type_from_extension(const AnsiString& path)
{
    std::string ext = ExtractFileExt(path).str();
    // Taking the character as unsigned char matters: tolower is undefined for negative values
    // other than EOF.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == ".bmp")
        return CXIMAGE_FORMAT_BMP;
    if (ext == ".png")
        return CXIMAGE_FORMAT_PNG;
    if (ext == ".jpg" || ext == ".jpeg")
        return CXIMAGE_FORMAT_JPG;
    return CXIMAGE_FORMAT_UNKNOWN;
}

bool CxImage::Resample(long new_width, long new_height, int /*mode*/, CxImage* target) const
{
    // With no target the result replaces this image despite the const, so the object itself must
    // not be declared const. A failure is recorded here, not in target.
    CxImage& into = target ? *target : const_cast<CxImage&>(*this);
    if (!image_codecs::resample(*this, into, new_width, new_height)) {
        error_ = "cannot resample";
        return false;
    }
    return true;
}

bool CxImage::Resample2(long new_width, long new_height, int /*interpolation*/, int /*overflow*/, CxImage* target,
    bool /*average*/) const
{
    CxImage& into = target ? *target : const_cast<CxImage&>(*this);
    if (!image_codecs::resample_average(*this, into, new_width, new_height)) {
        error_ = "cannot resample";
        return false;
    }
    return true;
}
