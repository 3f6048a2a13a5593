#include "LiveForm.h"

#include "FormEncoding.h"
#include "HtmlTags.h"
#include "core/data/ByteSearch.h"
#include "core/data/TextCompare.h"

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

    void startTag(const Tag &tag)
    {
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
        if (has(tag, "disabled"))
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
                control.fields.append({name, tag.attribute("value").value_or("on"), false});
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
        if (has(tag, "disabled") || (!type.isEmpty() && type != "submit"))
            return;
        submitter(newControl(tag), tag, false);
    }

    void select(const Tag &tag)
    {
        closeSelect();
        if (has(tag, "disabled") || valueOf(tag, "name").isEmpty())
            return;
        m_select = Select{int(m_controls.size()), valueOf(tag, "name"), has(tag, "multiple"), {}};
        newControl(tag);
    }

    void option(const Tag &tag)
    {
        closeOption();
        if (!m_select)
            return;
        m_option = Option{tag.attribute("value"), {}, has(tag, "selected"), has(tag, "disabled")};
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
        if (has(tag, "disabled") || valueOf(tag, "name").isEmpty())
            return;
        m_textareaControl = int(m_controls.size());
        m_textareaName = valueOf(tag, "name");
        newControl(tag);
        m_textarea = QByteArray();
    }

    int formWithId(const QByteArray &id) const
    {
        for (qsizetype i = 0; i < m_forms.size(); ++i) {
            if (!id.isEmpty() && m_forms[i].id == id)
                return int(i);
        }
        return -1;
    }

    // The form a control stands in, or the one its form attribute names instead.
    int ownerOf(int standsIn, const std::optional<QByteArray> &formAttribute) const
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
            form.fields.append(control.fields);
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
    QList<std::optional<QByteArray>> m_actionAttributes;
    QList<Control> m_controls;
    int m_open = -1;
    std::optional<Select> m_select;
    std::optional<Option> m_option;
    std::optional<QByteArray> m_textarea;
    int m_textareaControl = -1;
    QByteArray m_textareaName;
    struct Captcha
    {
        int owner = -1;
        std::optional<QByteArray> formAttribute;
    };
    QList<Captcha> m_captchas;
};

// The WHATWG encoding standard reads these labels as windows-1252.
bool isWindows1252Label(const QByteArray &label)
{
    static const QList<QByteArray> Labels{"iso-8859-1",   "iso8859-1", "latin1",        "l1",
                                          "us-ascii",     "ascii",     "iso_8859-1",    "cp1252",
                                          "windows-1252", "x-cp1252",  "ansi_x3.4-1968"};
    return Labels.contains(label);
}

QByteArray decoderLabel(QByteArrayView charset)
{
    const QByteArray label = charset.trimmed().toByteArray().toLower();
    return isWindows1252Label(label) ? QByteArray("windows-1252") : label;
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
    const QByteArray label = decoderLabel(charset);
    return !label.isEmpty() && QStringDecoder(label.constData()).isValid();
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
    if (page.startsWith("\xEF\xBB\xBF"))
        return page.sliced(3).toByteArray();
    const QByteArray label = decoderLabel(charset);
    if (label == "utf-8" || label == "utf8")
        return page.toByteArray();
    QStringDecoder decoder(isKnownCharset(label) ? label.constData() : "windows-1252");
    return QString(decoder(page)).toUtf8();
}

QByteArray encodedIn(QByteArrayView utf8, QByteArrayView charset)
{
    const QByteArray label = decoderLabel(charset);
    if (label.isEmpty() || label == "utf-8" || label == "utf8" || !isKnownCharset(label))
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
