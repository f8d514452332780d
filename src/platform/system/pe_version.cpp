/*
 * Extracts the four-part file version from the resources of a Windows executable, and builds a
 * minimal executable that carries one. Parsing goes from the DOS header to the section table, then
 * down the resource tree to the version block. Each read passes through a bounds-checked reader,
 * so a truncated or foreign image ends in an empty result. The builder lays out the same
 * structures at fixed offsets, and what it produces parses back to the version it was given.
 */
#include "pe_version.h"

#include "platform/system/pasta_compartilhada.h"

#include <cstring>

namespace sys {
namespace {

constexpr quint32 kFixedInfoSignature = 0xFEEF04BD;
constexpr quint32 kRtVersion = 16;
constexpr int kMaxFileSize = 256 * 1024 * 1024;

// Bounds-checked little-endian reads over the image.
class Reader {
  public:
    // Keeps a reference to the bytes, not a copy: the array must outlive the reader.
    explicit Reader(const QByteArray& data) : d_(data) {}
    // The sum is taken in 64 bits, so an offset near 0xFFFFFFFF read from the image cannot wrap
    // round and pass.
    bool has(qint64 offset, qint64 size) const {
        return offset >= 0 && size >= 0 && offset + size <= d_.size();
    }
    std::optional<quint16> u16(qint64 offset) const {
        if (!has(offset, 2)) return std::nullopt;
        const auto* p = reinterpret_cast<const unsigned char*>(d_.constData() + offset);
        return quint16(p[0] | (p[1] << 8));
    }
    std::optional<quint32> u32(qint64 offset) const {
        if (!has(offset, 4)) return std::nullopt;
        const auto* p = reinterpret_cast<const unsigned char*>(d_.constData() + offset);
        return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
    }

  private:
    const QByteArray& d_;
};

struct Section {
    quint32 virtualAddress, virtualSize, rawOffset, rawSize;
};

}  // namespace

std::optional<FileVersion> parseFileVersion(const QByteArray& image) {
    Reader r(image);
    // 64 bytes cover the DOS header up to the end of the PE offset at 0x3C, and make the two
    // direct index reads valid.
    if (image.size() < 64 || image[0] != 'M' || image[1] != 'Z') return std::nullopt;
    const auto peOffset = r.u32(0x3C);
    // 24 bytes are the 4 of the signature and the 20 of the COFF header; the range is checked
    // before memcmp touches the raw pointer.
    if (!peOffset || !r.has(*peOffset, 24) || std::memcmp(image.constData() + *peOffset, "PE\0\0", 4) != 0)
        return std::nullopt;
    const qint64 coff = qint64(*peOffset) + 4;
    const auto sectionCount = r.u16(coff + 2);
    const auto optionalSize = r.u16(coff + 16);
    if (!sectionCount || !optionalSize) return std::nullopt;
    const qint64 opt = coff + 20;
    const auto magic = r.u16(opt);
    if (!magic) return std::nullopt;
    qint64 dirs;
    // The optional header's magic tells PE32 from PE32+, whose wider fields push the data
    // directories from 96 to 112 bytes in.
    if (*magic == 0x10B)
        dirs = opt + 96;
    else if (*magic == 0x20B)
        dirs = opt + 112;
    else
        return std::nullopt;
    // The directory count sits just before the directories in both formats. Resources are entry 2
    // at 8 bytes each, hence at least 3 entries, 24 bytes of them inside the optional header, and
    // the address at dirs + 16.
    const auto dirCount = r.u32(dirs - 4);
    if (!dirCount || *dirCount < 3 || dirs + 24 > opt + *optionalSize) return std::nullopt;
    const auto resourceRva = r.u32(dirs + 16);
    if (!resourceRva || *resourceRva == 0) return std::nullopt;

    std::vector<Section> sections;
    // The section table starts where the declared optional header size ends, not after a fixed
    // length.
    const qint64 table = opt + *optionalSize;
    for (int i = 0; i < *sectionCount; ++i) {
        const qint64 s = table + qint64(i) * 40;
        const auto vs = r.u32(s + 8), va = r.u32(s + 12), rs = r.u32(s + 16), ro = r.u32(s + 20);
        // A table cut short rejects the whole image, even if the resource section was already
        // read.
        if (!vs || !va || !rs || !ro) return std::nullopt;
        sections.push_back({*va, *vs, *ro, *rs});
    }
    // Turns an address of the loaded image into a file offset through the first section that holds
    // it. With a section at address 0x1000 stored at 0x200, 0x1058 becomes 0x258.
    auto toOffset = [&](quint32 rva) -> std::optional<qint64> {
        for (const Section& s : sections) {
            const quint32 span = std::max(s.virtualSize, s.rawSize);
            if (rva >= s.virtualAddress && rva < s.virtualAddress + span) {
                const qint64 off = qint64(s.rawOffset) + (rva - s.virtualAddress);
                // Past the raw size the section exists only in memory, zero-filled by the loader:
                // there are no file bytes to point to.
                if (rva - s.virtualAddress >= s.rawSize) return std::nullopt;
                return off;
            }
        }
        return std::nullopt;
    };
    const auto root = toOffset(*resourceRva);
    if (!root) return std::nullopt;

    // Resource directory: entries of (name or id, offset); high bit of the offset = subdirectory.
    // Returns the offset field of the entry with `id`, or of the first entry when id is 0.
    auto findEntry = [&](qint64 dir, quint32 id) -> std::optional<quint32> {
        const auto named = r.u16(dir + 12), ids = r.u16(dir + 14);
        if (!named || !ids) return std::nullopt;
        // Named entries come before the numbered ones in the same array, so both counts are
        // walked; a set high bit in the first field marks a name, which never matches an id.
        const int count = *named + *ids;
        for (int i = 0; i < count; ++i) {
            const qint64 e = dir + 16 + qint64(i) * 8;
            const auto name = r.u32(e), off = r.u32(e + 4);
            if (!name || !off) return std::nullopt;
            if (id == 0 || (!(*name & 0x80000000u) && *name == id)) return *off;
        }
        return std::nullopt;
    };
    auto subdir = [&](std::optional<quint32> off) -> std::optional<qint64> {
        if (!off || !(*off & 0x80000000u)) return std::nullopt;
        // Offsets within the tree count from its root, not from the directory that holds them.
        return *root + (*off & 0x7FFFFFFFu);
    };
    // The levels are type, name and language. Only the type is matched; the first name and first
    // language are taken, so with several languages the first listed decides.
    const auto typeDir = subdir(findEntry(*root, kRtVersion));
    if (!typeDir) return std::nullopt;
    const auto nameDir = subdir(findEntry(*typeDir, 0));
    if (!nameDir) return std::nullopt;
    const auto leaf = findEntry(*nameDir, 0);
    if (!leaf || (*leaf & 0x80000000u)) return std::nullopt;
    // The leaf's offset is relative to the root, but the data entry it leads to holds an image
    // address, which needs toOffset again.
    const qint64 dataEntry = *root + *leaf;
    const auto dataRva = r.u32(dataEntry), dataSize = r.u32(dataEntry + 4);
    if (!dataRva || !dataSize) return std::nullopt;
    const auto data = toOffset(*dataRva);
    if (!data || !r.has(*data, *dataSize)) return std::nullopt;

    // VS_VERSIONINFO: wLength, wValueLength, wType, L"VS_VERSION_INFO\0", padding, VS_FIXEDFILEINFO.
    const auto valueLength = r.u16(*data + 2);
    if (!valueLength || *valueLength < 52) return std::nullopt;
    static const char16_t key[] = u"VS_VERSION_INFO";
    // 16 units: the 15 characters of the key and its terminating zero.
    for (int i = 0; i < 16; ++i) {
        const auto c = r.u16(*data + 6 + i * 2);
        if (!c || *c != key[i]) return std::nullopt;
    }
    // The key ends 38 bytes in and the fixed info starts at the next multiple of 4: for a block at
    // 0x258, 0x27E rounds up to 0x280.
    const qint64 fixed = (*data + 6 + 32 + 3) & ~qint64(3);
    if (fixed + 52 > *data + *dataSize) return std::nullopt;
    const auto signature = r.u32(fixed), ms = r.u32(fixed + 8), ls = r.u32(fixed + 12);
    if (!signature || *signature != kFixedInfoSignature || !ms || !ls) return std::nullopt;
    // Each 32-bit word holds two parts, the high half first: 0x00020005 gives 2 and 5.
    return FileVersion{quint16(*ms >> 16), quint16(*ms & 0xFFFF), quint16(*ls >> 16), quint16(*ls & 0xFFFF)};
}

std::optional<FileVersion> readFileVersion(const QString& path) {
    QByteArray image;
    // Any failure to read, a link or a file over the limit included, gives the same empty result
    // as a file without a version.
    if (compartilhada::le(path, kMaxFileSize, image) != 0) return std::nullopt;
    return parseFileVersion(image);
}

// Fields not written stay zero from the initial fill, and both buffers get their full size before
// any write.
QByteArray buildVersionedImage(const FileVersion& v) {
    auto put16 = [](QByteArray& b, qint64 at, quint16 x) {
        b[at] = char(x & 0xFF);
        b[at + 1] = char(x >> 8);
    };
    auto put32 = [](QByteArray& b, qint64 at, quint32 x) {
        for (int i = 0; i < 4; ++i) b[at + i] = char((x >> (8 * i)) & 0xFF);
    };

    constexpr quint32 kFileAlign = 0x200, kSectionAlign = 0x1000, kRsrcRva = 0x1000;
    constexpr qint64 kPe = 0x80, kOpt = kPe + 24, kOptSize = 224, kSections = kOpt + kOptSize;

    // .rsrc content: root -> type 16 -> name 1 -> language 0x0409 -> data entry -> VS_VERSIONINFO.
    QByteArray rsrc(0x100, '\0');
    auto dirWithOneId = [&](qint64 at, quint32 id, quint32 offset) {
        put16(rsrc, at + 14, 1);  // one id entry
        put32(rsrc, at + 16, id);
        put32(rsrc, at + 20, offset);
    };
    // Each directory takes 24 bytes, a 16-byte header and one entry, so they stand at 0x00, 0x18
    // and 0x30, and the data entry follows at 0x48.
    dirWithOneId(0x00, kRtVersion, 0x80000000u | 0x18);
    dirWithOneId(0x18, 1, 0x80000000u | 0x30);
    dirWithOneId(0x30, 0x0409, 0x48);  // leaf: data entry at 0x48
    const qint64 info = 0x58;
    const quint16 infoLength = 6 + 32 + 2 + 52;  // header, key, padding to 4 bytes, fixed info
    put32(rsrc, 0x48, kRsrcRva + quint32(info));
    put32(rsrc, 0x4C, infoLength);
    put16(rsrc, info, infoLength);
    put16(rsrc, info + 2, 52);
    put16(rsrc, info + 4, 0);
    static const char16_t key[] = u"VS_VERSION_INFO";
    for (int i = 0; i < 16; ++i) put16(rsrc, info + 6 + i * 2, key[i]);
    const qint64 fixed = info + 40;
    put32(rsrc, fixed, kFixedInfoSignature);
    put32(rsrc, fixed + 4, 0x00010000);
    put32(rsrc, fixed + 8, (quint32(v[0]) << 16) | v[1]);
    put32(rsrc, fixed + 12, (quint32(v[2]) << 16) | v[3]);
    put32(rsrc, fixed + 16, (quint32(v[0]) << 16) | v[1]);  // product version = file version
    put32(rsrc, fixed + 20, (quint32(v[2]) << 16) | v[3]);
    put32(rsrc, fixed + 24, 0x3F);
    put32(rsrc, fixed + 32, 0x00040004);  // VOS_NT_WINDOWS32
    put32(rsrc, fixed + 36, 1);           // VFT_APP

    // Headers fill the first 0x200 bytes and the resources are padded to a multiple of it: 0x100
    // bytes of content give an image of 0x400.
    QByteArray img(kFileAlign + rsrc.size() + (kFileAlign - rsrc.size() % kFileAlign) % kFileAlign, '\0');
    img[0] = 'M';
    img[1] = 'Z';
    put32(img, 0x3C, quint32(kPe));
    std::memcpy(img.data() + kPe, "PE\0\0", 4);
    put16(img, kPe + 4, 0x014C);  // i386
    put16(img, kPe + 6, 1);       // one section
    put16(img, kPe + 20, quint16(kOptSize));
    put16(img, kPe + 22, 0x0102);  // executable, 32-bit
    put16(img, kOpt, 0x10B);
    put32(img, kOpt + 28, 0x400000);  // image base
    put32(img, kOpt + 32, kSectionAlign);
    put32(img, kOpt + 36, kFileAlign);
    put16(img, kOpt + 40, 4);                         // OS version
    put16(img, kOpt + 48, 4);                         // subsystem version
    put32(img, kOpt + 56, kRsrcRva + kSectionAlign);  // size of image
    put32(img, kOpt + 60, kFileAlign);                // size of headers
    put16(img, kOpt + 68, 2);                         // GUI subsystem
    put32(img, kOpt + 92, 16);                        // data directories
    put32(img, kOpt + 96 + 2 * 8, kRsrcRva);
    put32(img, kOpt + 96 + 2 * 8 + 4, quint32(rsrc.size()));
    std::memcpy(img.data() + kSections, ".rsrc\0\0\0", 8);
    // The virtual size is the unpadded content, while the raw size below includes the padding up
    // to the file alignment.
    put32(img, kSections + 8, quint32(rsrc.size()));
    put32(img, kSections + 12, kRsrcRva);
    put32(img, kSections + 16, quint32(img.size() - kFileAlign));
    put32(img, kSections + 20, kFileAlign);
    put32(img, kSections + 36, 0x40000040);  // initialised data, readable
    std::memcpy(img.data() + kFileAlign, rsrc.constData(), rsrc.size());
    return img;
}

}  // namespace sys
