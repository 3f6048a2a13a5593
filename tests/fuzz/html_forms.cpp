// A page with its address, as the tag reader and the form analyser (both variants) read
// it: pieces stay inside the page, a record stored is one line with every field closed,
// and the page fed in chunks cut where the input says gives the tags of the whole page.

#include "FuzzCheck.h"
#include "core/forms/FormAnalyser.h"
#include "core/forms/HtmlTags.h"

namespace {

QList<QByteArray> tagsOf(HtmlTags::Tag &tag, auto &reader)
{
    QList<QByteArray> tags;
    while (reader.next(tag))
        tags << tag.name.toByteArray() + (tag.isEnd ? "/" : "") + QByteArray::number(tag.attributes.size());
    return tags;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input input(data, size);
    const quint8 cut = input.byte();
    const QByteArray pageUrl = input.part();
    const QByteArray page = input.rest().toByteArray();

    HtmlTags::Tag tag;
    HtmlTags::TagReader reader(page);
    const QList<QByteArray> whole = tagsOf(tag, reader);
    QList<QByteArray> streamed;
    HtmlTags::TagStream stream;
    for (const QByteArray &piece : fuzz::chunks(page, 1 + cut % 64)) {
        stream.append(piece);
        streamed += tagsOf(tag, stream);
    }
    // A stream holds back no more than a tag's cap; within it, a cut changes nothing.
    if (page.size() <= HtmlTags::TagStream::MaxTagBytes)
        FUZZ_CHECK(streamed == whole);

    static const QList<QByteArray> known{"example", "example1", "ffa", ""};
    static const FormAnalyser::HostAliasTable aliases{{"www.example.com", "links.example.net"}};
    const QList<QByteArrayView> pieces = FormAnalyser::SplitFormPieces(page);
    for (const FormAnalyser::Variant variant : {FormAnalyser::Variant::MainWindow, FormAnalyser::Variant::Crawler}) {
        FormAnalyser::Input analyse;
        analyse.variant = variant;
        analyse.pageUrl = pageUrl;
        analyse.knownNames = &known;
        analyse.aliases = &aliases;
        analyse.catTypes = {"Cat1"};
        analyse.showKnown = [](qsizetype) { return QByteArray("http://www.example.com/"); };
        TEngineRecord fields;
        for (const QByteArrayView piece : pieces) {
            FUZZ_CHECK(piece.data() >= page.constData());
            FUZZ_CHECK(piece.data() + piece.size() <= page.constData() + page.size());
            const FormAnalyser::Outcome outcome = FormAnalyser::AnalyseFormPiece(piece, analyse, fields);
            if (outcome.storedLine) {
                FUZZ_CHECK(!outcome.storedLine->contains('\n') && !outcome.storedLine->contains('\r'));
                FUZZ_CHECK(outcome.storedLine->endsWith('|'));
            }
            FUZZ_CHECK(outcome.categoryType >= 0 && outcome.categoryType <= 3);
        }
    }
    return 0;
}
