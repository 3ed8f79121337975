/*
 * Builds a centred column of address, note and button, and reports a click on the button with the
 * address last set. The constructor leaves the texts empty; setAddress fills them, so it has to
 * run before the widget is of use. Fetching the page is left to the receiver of loadRequested.
 */
#include "preview/PagePrompt.h"

#include "i18n/Translator.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PagePrompt::PagePrompt(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pnlLoadPage"));
    auto* layout = new QVBoxLayout(this);
    m_address = new QLabel(this);
    m_address->setObjectName(QStringLiteral("lblPageAddress"));
    m_address->setTextFormat(Qt::PlainText); // an address is never markup
    m_address->setWordWrap(true);
    m_address->setAlignment(Qt::AlignCenter);
    m_address->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont bigger = m_address->font();
    bigger.setPointSizeF(bigger.pointSizeF() * 1.2);
    m_address->setFont(bigger);
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("lblPageNote"));
    m_note->setWordWrap(true);
    m_note->setAlignment(Qt::AlignCenter);
    m_load = new QPushButton(this);
    m_load->setObjectName(QStringLiteral("btnLoadPage"));
    // Equal stretches above and below keep the three widgets in the vertical middle.
    layout->addStretch();
    layout->addWidget(m_address);
    layout->addWidget(m_note);
    layout->addWidget(m_load, 0, Qt::AlignHCenter);
    layout->addStretch();
    // m_url is read when the button is clicked, not when the connection is made, so this one
    // connection serves each later setAddress.
    connect(m_load, &QPushButton::clicked, this, [this] { emit loadRequested(m_url); });
}

void PagePrompt::setAddress(const QUrl& url) {
    m_url = url;
    m_address->setText(url.toString());
    m_address->setAccessibleName(url.toString());
    // In the language chosen now: the window may have been translated before.
    m_note->setText(Tr("This page is loaded only when you ask for it."));
    m_load->setText(Tr("Load page"));
    m_load->setAccessibleName(m_load->text());
}
