#include "LiveForm.h"

#include "FormEncoding.h"
#include "HtmlTags.h"
#include "core/data/ByteSearch.h"
#include "core/data/TextCompare.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>

namespace LiveForm {

namespace {

using HtmlTags::Tag;

QByteArray lower(QByteArrayView text)
{
    return text.toByteArray().toLower();
}

// An attribute's value, decoded, or empty.
QByteArray valueOf(const Tag &tag, QByteArrayView name)
{
    return tag.attribute(name).value_or(QByteArray());
}

bool has(const Tag &tag, QByteArrayView name)
{
    return tag.find(name) != nullptr;
}

// Text between tags as a browser reads it: character references decoded.
QByteArray textOf(QByteArrayView raw)
{
    return HtmlTags::decodedAttributeValue(raw);
}

// An option's label as its value: blanks around it dropped, runs of blanks made one.
QByteArray collapsed(const QByteArray &text)
{
    return text.simplified();
}

// What a control of the page adds to its form when the form is sent.
struct Control
{
    int owner = -1; // the form it stands in
    std::optional<QByteArray> formAttribute; // form="id": the form it belongs to instead
    QList<Field> fields; // what it sends by itself (a button sends only when it is pressed)
    bool submitButton = false;
    bool image = false;
    QByteArray buttonName, buttonValue;
    std::optional<QByteArray> formAction, formMethod, formEnctype;
};

bool isCaptchaMarkup(const Tag &tag)
{
    if (has(tag, "data-sitekey"))
        return true;
    const QByteArray cls = lower(valueOf(tag, "class"));
    for (QByteArrayView marker : {"g-recaptcha", "h-captcha", "cf-turnstile"}) {
        if (findBytes(cls, marker) >= 0)
            return true;
    }
    if (tag.is("script") || tag.is("iframe")) {
        const QByteArray src = lower(valueOf(tag, "src"));
        for (QByteArrayView marker : {"recaptcha", "hcaptcha", "turnstile"}) {
            if (findBytes(src, marker) >= 0)
                return true;
        }
    }
    return false;
}

// A text input a person types a captcha's answer into.
bool isCaptchaInput(const Tag &tag)
{
    return tag.is("input") && findBytes(lower(valueOf(tag, "name")), "captcha") >= 0;
}

class Reader
{
public:
    Reader(QByteArrayView page, const FormAnalyser::FormActions &actions) : m_page(page), m_actions(actions) { }

    QList<Form> read()
    {
        HtmlTags::TagReader reader(m_page);
        Tag tag;
        while (reader.next(tag)) {
            textBefore(tag);
            if (tag.isEnd)
                endTag(tag);
            else
                startTag(tag);
            m_textFrom = tag.end;
        }
        closeSelect();
        return assemble();
    }

private:
    void textBefore(const Tag &tag)
    {
        const QByteArrayView text = m_page.sliced(m_textFrom, tag.begin - m_textFrom);
        if (m_option)
            m_option->text += text;
        if (m_textarea)
            m_textarea->append(text);
    }

    // A control in a disabled fieldset is disabled, as is an option in a disabled group.
    bool disabled(const Tag &tag) const { return has(tag, "disabled") || m_disabledFieldsets > 0; }

    void startTag(const Tag &tag)
    {
        if (tag.is("fieldset")) {
            m_fieldsets.append(has(tag, "disabled") || m_disabledFieldsets > 0);
            m_disabledFieldsets += m_fieldsets.last() ? 1 : 0;
        } else if (tag.is("optgroup")) {
            m_disabledGroup = has(tag, "disabled");
        }
        if (isCaptchaMarkup(tag) || isCaptchaInput(tag))
            m_captchas.append({m_open, formAttributeOf(tag)});

        if (tag.is("form")) {
            if (m_open >= 0)
                return; // a form inside a form is no form, as a browser reads it
            Form form;
            form.id = valueOf(tag, "id");
            form.post = TextCompare::equalIgnoringCase(valueOf(tag, "method"), "post");
            form.multipart = TextCompare::equalIgnoringCase(valueOf(tag, "enctype"), "multipart/form-data");
            for (const QByteArray &label : valueOf(tag, "accept-charset").simplified().split(' ')) {
                if (!label.isEmpty())
                    form.acceptCharsets.append(label);
            }
            m_actionAttributes.append(tag.attribute("action"));
            m_forms.append(form);
            m_open = int(m_forms.size()) - 1;
            return;
        }
        if (tag.is("input"))
            input(tag);
        else if (tag.is("button"))
            button(tag);
        else if (tag.is("select"))
            select(tag);
        else if (tag.is("option"))
            option(tag);
        else if (tag.is("textarea"))
            textarea(tag);
    }

    void endTag(const Tag &tag)
    {
        if (tag.is("fieldset") && !m_fieldsets.isEmpty())
            m_disabledFieldsets -= m_fieldsets.takeLast() ? 1 : 0;
        else if (tag.is("optgroup"))
            m_disabledGroup = false;
        if (tag.is("form"))
            m_open = -1;
        else if (tag.is("select"))
            closeSelect();
        else if (tag.is("option"))
            closeOption();
        else if (tag.is("textarea") && m_textarea) {
            QByteArray text = withCrLf(textOf(*m_textarea));
            // The line break right after the start tag is not part of the text.
            if (text.startsWith("\r\n"))
                text.remove(0, 2);
            m_controls[m_textareaControl].fields.append({m_textareaName, text, false});
            m_textarea.reset();
        }
    }

    static std::optional<QByteArray> formAttributeOf(const Tag &tag) { return tag.attribute("form"); }

    Control &newControl(const Tag &tag)
    {
        Control control;
        control.owner = m_open;
        control.formAttribute = formAttributeOf(tag);
        m_controls.append(control);
        return m_controls.last();
    }

    void submitter(Control &control, const Tag &tag, bool image)
    {
        control.submitButton = true;
        control.image = image;
        control.buttonName = valueOf(tag, "name");
        control.buttonValue = valueOf(tag, "value");
        control.formAction = tag.attribute("formaction");
        control.formMethod = tag.attribute("formmethod");
        control.formEnctype = tag.attribute("formenctype");
    }

    void input(const Tag &tag)
    {
        if (disabled(tag))
            return;
        const QByteArray type = lower(valueOf(tag, "type"));
        const QByteArray name = valueOf(tag, "name");
        Control &control = newControl(tag);
        if (type == "submit" || type == "image") {
            submitter(control, tag, type == "image");
            return;
        }
        if (type == "button" || type == "reset" || name.isEmpty())
            return;
        if (type == "checkbox" || type == "radio") {
            if (has(tag, "checked"))
                control.fields.append({name, tag.attribute("value").value_or("on"), false, type == "radio"});
            return;
        }
        if (type == "file") {
            control.fields.append({name, {}, true});
            return;
        }
        control.fields.append({name, valueOf(tag, "value"), false});
    }

    void button(const Tag &tag)
    {
        const QByteArray type = lower(valueOf(tag, "type"));
        if (disabled(tag) || (!type.isEmpty() && type != "submit"))
            return;
        submitter(newControl(tag), tag, false);
    }

    void select(const Tag &tag)
    {
        closeSelect();
        if (disabled(tag) || valueOf(tag, "name").isEmpty())
            return;
        m_select = Select{int(m_controls.size()), valueOf(tag, "name"), has(tag, "multiple"), {}};
        newControl(tag);
    }

    void option(const Tag &tag)
    {
        closeOption();
        if (!m_select)
            return;
        m_option = Option{tag.attribute("value"), {}, has(tag, "selected"), has(tag, "disabled") || m_disabledGroup};
    }

    void closeOption()
    {
        if (!m_option || !m_select)
            return;
        m_select->options.append(*m_option);
        m_option.reset();
    }

    void closeSelect()
    {
        closeOption();
        if (!m_select)
            return;
        const auto valueOfOption = [](const Option &o) { return o.value ? *o.value : collapsed(textOf(o.text)); };
        QList<Field> &fields = m_controls[m_select->control].fields;
        if (m_select->multiple) {
            for (const Option &o : std::as_const(m_select->options)) {
                if (o.selected && !o.disabled)
                    fields.append({m_select->name, valueOfOption(o), false});
            }
        } else {
            // The last option marked selected; else the first that can be chosen.
            const Option *chosen = nullptr;
            for (const Option &o : std::as_const(m_select->options)) {
                if (o.selected)
                    chosen = &o;
            }
            for (const Option &o : std::as_const(m_select->options)) {
                if (!chosen && !o.disabled)
                    chosen = &o;
            }
            if (chosen && !chosen->disabled)
                fields.append({m_select->name, valueOfOption(*chosen), false});
        }
        m_select.reset();
    }

    void textarea(const Tag &tag)
    {
        if (disabled(tag) || valueOf(tag, "name").isEmpty())
            return;
        m_textareaControl = int(m_controls.size());
        m_textareaName = valueOf(tag, "name");
        newControl(tag);
        m_textarea = QByteArray();
    }

    // The first form of the id, looked up in a table made once: a page of many forms and
    // many fields that name them costs no more than one pass over each.
    int formWithId(const QByteArray &id)
    {
        if (m_formsById.isEmpty()) {
            for (qsizetype i = m_forms.size() - 1; i >= 0; --i) {
                if (!m_forms[i].id.isEmpty())
                    m_formsById.insert(m_forms[i].id, int(i));
            }
        }
        return m_formsById.value(id, -1);
    }

    // The form a control stands in, or the one its form attribute names instead.
    int ownerOf(int standsIn, const std::optional<QByteArray> &formAttribute)
    {
        return formAttribute ? formWithId(*formAttribute) : standsIn;
    }

    QList<Form> assemble()
    {
        QList<bool> buttonTaken(m_forms.size(), false);
        for (const Control &control : std::as_const(m_controls)) {
            const int owner = ownerOf(control.owner, control.formAttribute);
            if (owner < 0)
                continue;
            Form &form = m_forms[owner];
            for (const Field &field : control.fields) {
                // Of the radios of one name checked in the page, the last is the one checked.
                if (field.radio)
                    form.fields.removeIf([&](const Field &f) { return f.radio && f.name == field.name; });
                form.fields.append(field);
            }
            if (!control.submitButton || buttonTaken[owner])
                continue;
            // The first submit button is the one pressed: its pair, and where it sends.
            buttonTaken[owner] = true;
            if (control.image) {
                const QByteArray prefix = control.buttonName.isEmpty() ? QByteArray() : control.buttonName + '.';
                form.fields.append({prefix + 'x', "0", false});
                form.fields.append({prefix + 'y', "0", false});
            } else if (!control.buttonName.isEmpty()) {
                form.fields.append({control.buttonName, control.buttonValue, false});
            }
            if (control.formMethod)
                form.post = TextCompare::equalIgnoringCase(*control.formMethod, "post");
            if (control.formEnctype)
                form.multipart = TextCompare::equalIgnoringCase(*control.formEnctype, "multipart/form-data");
            if (control.formAction)
                m_actionAttributes[owner] = control.formAction;
        }
        for (qsizetype i = 0; i < m_forms.size(); ++i)
            m_forms[i].action = m_actions.resolve(m_actionAttributes[i], !m_forms[i].post);
        for (const Captcha &captcha : std::as_const(m_captchas)) {
            if (const int owner = ownerOf(captcha.owner, captcha.formAttribute); owner >= 0)
                m_forms[owner].needsPerson = true;
        }
        return m_forms;
    }

    struct Option
    {
        std::optional<QByteArray> value;
        QByteArray text;
        bool selected = false;
        bool disabled = false;
    };
    struct Select
    {
        int control = -1;
        QByteArray name;
        bool multiple = false;
        QList<Option> options;
    };

    QByteArrayView m_page;
    const FormAnalyser::FormActions &m_actions;
    qsizetype m_textFrom = 0;
    QList<Form> m_forms;
    QHash<QByteArray, int> m_formsById;
    QList<std::optional<QByteArray>> m_actionAttributes;
    QList<Control> m_controls;
    int m_open = -1;
    std::optional<Select> m_select;
    std::optional<Option> m_option;
    std::optional<QByteArray> m_textarea;
    int m_textareaControl = -1;
    QList<bool> m_fieldsets; // open fieldsets: disabled or inside a disabled one
    int m_disabledFieldsets = 0;
    bool m_disabledGroup = false;
    QByteArray m_textareaName;
    struct Captcha
    {
        int owner = -1;
        std::optional<QByteArray> formAttribute;
    };
    QList<Captcha> m_captchas;
};

// The labels a browser knows, of the charsets a form is sent in here, each with the name
// its converter goes by. A page names its charset: an open list would hand every name a
// converter library knows, with its options, to whoever writes the page. UTF-16 is read
// and sent as UTF-8, as browsers send forms; ISO-2022-JP, which shifts in and out of its
// modes, is left out.
QByteArray charsetName(QByteArrayView label)
{
    static const QHash<QByteArray, QByteArray> Names = [] {
        QHash<QByteArray, QByteArray> names;
        const auto add = [&](const char *name, std::initializer_list<const char *> labels) {
            for (const char *l : labels)
                names.insert(l, name);
        };
        add("UTF-8", {"utf-8", "utf8", "unicode-1-1-utf-8", "utf-16", "utf-16le", "utf-16be", "unicode", "ucs-2"});
        add("windows-1252", {"windows-1252", "cp1252", "x-cp1252", "iso-8859-1", "iso8859-1", "iso_8859-1", "latin1",
                             "l1", "us-ascii", "ascii", "ansi_x3.4-1968", "cp819", "ibm819"});
        add("windows-1250", {"windows-1250", "cp1250", "x-cp1250"});
        add("windows-1251", {"windows-1251", "cp1251", "x-cp1251"});
        add("windows-1253", {"windows-1253", "cp1253", "x-cp1253"});
        add("windows-1254", {"windows-1254", "cp1254", "x-cp1254", "iso-8859-9", "latin5"});
        add("windows-1255", {"windows-1255", "cp1255", "x-cp1255"});
        add("windows-1256", {"windows-1256", "cp1256", "x-cp1256"});
        add("windows-1257", {"windows-1257", "cp1257", "x-cp1257"});
        add("windows-1258", {"windows-1258", "cp1258", "x-cp1258"});
        add("ISO-8859-2", {"iso-8859-2", "iso8859-2", "latin2", "l2"});
        add("ISO-8859-3", {"iso-8859-3", "latin3"});
        add("ISO-8859-4", {"iso-8859-4", "latin4"});
        add("ISO-8859-5", {"iso-8859-5", "cyrillic"});
        add("ISO-8859-6", {"iso-8859-6", "arabic"});
        add("ISO-8859-7", {"iso-8859-7", "greek"});
        add("ISO-8859-8", {"iso-8859-8", "hebrew"});
        add("ISO-8859-10", {"iso-8859-10", "latin6"});
        add("ISO-8859-13", {"iso-8859-13"});
        add("ISO-8859-15", {"iso-8859-15", "latin9", "l9"});
        add("KOI8-R", {"koi8-r", "koi8", "koi"});
        add("KOI8-U", {"koi8-u", "koi8-ru"});
        add("IBM866", {"ibm866", "cp866", "866"});
        add("macintosh", {"macintosh", "mac", "x-mac-roman"});
        add("Shift_JIS", {"shift_jis", "shift-jis", "sjis", "ms_kanji", "windows-31j", "x-sjis"});
        add("EUC-JP", {"euc-jp", "x-euc-jp"});
        add("EUC-KR", {"euc-kr", "ks_c_5601-1987", "windows-949", "korean"});
        add("GBK", {"gbk", "gb2312", "x-gbk", "gb_2312-80", "chinese", "csgb2312"});
        add("GB18030", {"gb18030"});
        add("Big5", {"big5", "big5-hkscs", "cn-big5", "x-x-big5"});
        return names;
    }();
    return Names.value(label.trimmed().toByteArray().toLower());
}

// The charset named in a Content-Type value ("text/html; charset=koi8-r").
QByteArray charsetParameter(QByteArrayView value)
{
    const QByteArray text = value.toByteArray().toLower();
    const qsizetype at = text.indexOf("charset=");
    if (at < 0)
        return {};
    QByteArray label = value.sliced(at + 8).toByteArray();
    const qsizetype end = label.indexOf(';');
    if (end >= 0)
        label.truncate(end);
    label = label.trimmed();
    if (label.size() >= 2 && (label.front() == '"' || label.front() == '\''))
        label = label.mid(1, label.size() - 2);
    return label.trimmed();
}

} // namespace

QList<Form> readForms(QByteArrayView page, const FormAnalyser::FormActions &actions)
{
    return Reader(page, actions).read();
}

bool isKnownCharset(QByteArrayView charset)
{
    return !charsetName(charset).isEmpty();
}

QByteArray pageCharset(QByteArrayView contentType, QByteArrayView page)
{
    if (const QByteArray fromHeader = charsetParameter(contentType); isKnownCharset(fromHeader))
        return fromHeader;
    HtmlTags::TagReader reader(page.first(std::min<qsizetype>(page.size(), 1024)));
    Tag tag;
    while (reader.next(tag)) {
        if (tag.isEnd || !tag.is("meta"))
            continue;
        QByteArray label = valueOf(tag, "charset").trimmed();
        if (label.isEmpty() && TextCompare::equalIgnoringCase(valueOf(tag, "http-equiv").trimmed(), "content-type"))
            label = charsetParameter(valueOf(tag, "content"));
        if (isKnownCharset(label))
            return label;
    }
    return "windows-1252";
}

QByteArray pageAsUtf8(QByteArrayView page, QByteArrayView charset)
{
    // A byte sequence that UTF-8 does not allow reads as U+FFFD, as a browser reads it: it
    // is sent so, not as the bytes that came.
    if (page.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(page.sliced(3)).toUtf8();
    QByteArray name = charsetName(charset);
    if (name == "UTF-8")
        return QString::fromUtf8(page).toUtf8();
    if (name.isEmpty())
        name = "windows-1252";
    QStringDecoder decoder(name.constData());
    return QString(decoder(page)).toUtf8();
}

QByteArray encodedIn(QByteArrayView utf8, QByteArrayView charset)
{
    const QByteArray label = charsetName(charset);
    if (label.isEmpty() || label == "UTF-8")
        return utf8.toByteArray();
    const QString text = QString::fromUtf8(utf8);
    {
        QStringEncoder whole(label.constData(), QStringConverter::Flag::Stateless);
        QByteArray bytes = whole.encode(text);
        if (!whole.hasError() && !bytes.contains('\x1a'))
            return bytes;
    }
    // Some character does not fit: character by character, each with an encoder of its
    // own, since an encoder that failed once reports failure from then on.
    QByteArray out;
    out.reserve(utf8.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const QStringView one = QStringView(text).sliced(i, pair ? 2 : 1);
        const char32_t codePoint = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        QStringEncoder encoder(label.constData(), QStringConverter::Flag::Stateless);
        const QByteArray bytes = encoder.encode(one);
        // What a charset cannot hold the encoder marks, or writes as a substitute byte.
        if (encoder.hasError() || bytes.isEmpty() || (bytes == "\x1a" && codePoint != 0x1a)
            || (bytes == "?" && codePoint != '?'))
            out += "&#" + QByteArray::number(quint32(codePoint)) + ';';
        else
            out += bytes;
        if (pair)
            ++i;
    }
    return out;
}

} // namespace LiveForm
