// jiangxin-oggenc: encodes one of the game's synthesised WAV files (16-bit PCM)
// as Ogg Vorbis, so the music loops ship at a fraction of their WAV size.
// Run by the build (cmake/Assets.cmake); the stream's serial number follows
// from the output's name, so the same input always gives the same bytes.
//
//   jiangxin-oggenc IN.wav OUT.ogg [QUALITY]   (QUALITY -0.1 to 1, default 0.3)
#include <vorbis/vorbisenc.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// ReadWav fills this with one int16 per channel in turn, so stereo lies left, right, left, right.
// Once ReadWav succeeds, channels and rate are both above zero.
struct Pcm {
    int channels = 0;
    long rate = 0;
    std::vector<int16_t> samples;  // interleaved
};

// Little-endian whatever the host's byte order: 44 AC 00 00 gives 0xAC44, or 44100. Each byte is
// widened to unsigned first, since shifting p[3] by 24 could overflow a signed int.
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// Walks the chunks after the 12-byte RIFF header until a data chunk follows a usable fmt chunk,
// skipping the others. On false, error is set and out may be partly filled. An empty data chunk
// succeeds with no samples.
bool ReadWav(const char* path, Pcm& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return false;
    }
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        uint32_t size = U32(&b[at + 4]);
        const uint8_t* body = &b[at + 8];
        // The loop condition keeps at + 8 within the file, so this subtraction cannot wrap below
        // zero.
        if (size > b.size() - at - 8) {
            error = "a chunk runs past the end of the file";
            return false;
        }
        if (!std::memcmp(&b[at], "fmt ", 4) && size >= 16) {
            if (U16(body) != 1 || U16(body + 14) != 16) {
                error = "only 16-bit PCM is supported";
                return false;
            }
            out.channels = U16(body + 2);
            out.rate = long(U32(body + 4));
            haveFormat = out.channels > 0 && out.rate > 0;
        } else if (!std::memcmp(&b[at], "data", 4) && haveFormat) {
            out.samples.resize(size / 2);
            for (size_t i = 0; i < out.samples.size(); ++i) out.samples[i] = int16_t(U16(body + 2 * i));
            return true;
        }
        // Chunks are padded to an even length that the size field leaves out: size 5 advances 8 +
        // 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    error = haveFormat ? "no data chunk" : "no usable fmt chunk";
    return false;
}

// FNV-1a over the name's bytes; the mask clears the top bit so the int is never negative.
int SerialFor(const std::string& name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return int(h & 0x7fffffff);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: jiangxin-oggenc IN.wav OUT.ogg [QUALITY]\n");
        return 2;
    }
    float quality = argc == 4 ? std::strtof(argv[3], nullptr) : 0.3f;
    Pcm pcm;
    std::string error;
    if (!ReadWav(argv[1], pcm, error)) {
        std::fprintf(stderr, "jiangxin-oggenc: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::string outPath = argv[2];
    // Encoding goes to a temporary name, so a run that stops halfway leaves an earlier outPath as
    // it was.
    std::string tmpPath = outPath + ".part";
    std::FILE* out = std::fopen(tmpPath.c_str(), "wb");
    if (!out) {
        std::fprintf(stderr, "jiangxin-oggenc: cannot write %s\n", tmpPath.c_str());
        return 1;
    }

    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, pcm.channels, pcm.rate, quality) != 0) {
        std::fprintf(stderr, "jiangxin-oggenc: the encoder refuses %d channels at %ld Hz\n", pcm.channels,
                     pcm.rate);
        return 1;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "jiangxin-oggenc");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    // Only the part after the last slash counts, so the output directory does not affect the
    // bytes. With no slash, npos + 1 wraps to 0 and the whole name is used.
    ogg_stream_init(&os, SerialFor(outPath.substr(outPath.find_last_of('/') + 1)));

    ogg_page og;
    ogg_packet op;
    auto writePage = [&] {
        std::fwrite(og.header, 1, size_t(og.header_len), out);
        std::fwrite(og.body, 1, size_t(og.body_len), out);
    };
    {
        // The three Vorbis headers must precede the audio. Flushing, unlike pageout, does not wait
        // for a full page, so the audio starts on a page of its own.
        ogg_packet header, comments, codebooks;
        vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
        ogg_stream_packetin(&os, &header);
        ogg_stream_packetin(&os, &comments);
        ogg_stream_packetin(&os, &codebooks);
        while (ogg_stream_flush(&os, &og)) writePage();
    }

    const long frames = long(pcm.samples.size()) / pcm.channels;
    // Moves every block the encoder has ready through the bitrate manager into Ogg packets,
    // writing pages as they fill. Packets come from flushpacket, hence the null packet given to
    // vorbis_analysis.
    auto drain = [&] {
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) writePage();
            }
        }
    };
    constexpr long kChunk = 4096;
    // 10000 frames go in as 4096, 4096 and 1808.
    for (long at = 0; at < frames; at += kChunk) {
        long n = std::min(kChunk, frames - at);
        float** buffer = vorbis_analysis_buffer(&vd, int(n));
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < pcm.channels; ++c)
                buffer[c][i] = float(pcm.samples[size_t((at + i) * pcm.channels + c)]) / 32768.0f;
        vorbis_analysis_wrote(&vd, int(n));
        drain();
    }
    // Writing zero frames marks the end of the stream; the drain after it collects the last
    // blocks, and the flush writes the final, partly filled page.
    vorbis_analysis_wrote(&vd, 0);
    drain();
    while (ogg_stream_flush(&os, &og)) writePage();

    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    // fclose writes out what stdio still buffers, so its result is checked before the rename.
    bool ok = std::fclose(out) == 0;
    if (!ok || std::rename(tmpPath.c_str(), outPath.c_str()) != 0) {
        std::fprintf(stderr, "jiangxin-oggenc: cannot finish %s\n", outPath.c_str());
        return 1;
    }
    return 0;
}
