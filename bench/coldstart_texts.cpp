// The second bare Qt window the start-up benchmarks compare with: a widget
// that paints the texts the project list's first frame shows, in the fonts it
// shows them in: the top bar's title (bold) and "ok" and the soft keys'
// labels in the application's font, the header's title and each project's
// name and counters in the program's own fonts; and nothing else of the
// program (no data folder, no lock, no settings, no buttons). The texts come from
// the file named first on the command line, one row's name and counters a
// line, separated by a tab. Prints the time to its first paint and ends.

#include "firstpaint.h"

#include "ui/kit/fonts.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QWidget>

namespace {

class Texts : public QWidget {
public:
    explicit Texts(QStringList rows) : rows_(std::move(rows)) { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        QFont bold = QApplication::font();
        bold.setBold(true);
        painter.setFont(bold);
        painter.drawText(QRect(8, 0, width() - 16, 22), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Zorvane"));
        painter.setFont(QApplication::font());
        painter.drawText(QRect(8, 0, width() - 16, 22), Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("ok"));
        const QRect softKeys(8, height() - 22, width() - 16, 22);
        painter.drawText(softKeys, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Done"));
        painter.drawText(softKeys, Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("Options \u25B4"));
        painter.setFont(fonts().headerFont);
        painter.drawText(QRect(8, 22, width() - 16, 26), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Zorvane"));
        int top = 50;
        for (const QString &row : rows_) {
            if (top >= height())
                break;
            const QStringList parts = row.split(QLatin1Char('\t'));
            const QRect text(8, top, width() - 16, 38);
            painter.setFont(fonts().itemFont);
            painter.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                             parts.value(0));
            painter.setFont(fonts().statsFont);
            painter.drawText(text, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                             parts.value(1));
            top += 40;
        }
    }

private:
    QStringList rows_;
};

}  // namespace

int main(int argc, char **argv)
{
    firstpaint::sinceMain().start();
    QApplication application(argc, argv);
    QStringList rows;
    if (argc > 1) {
        QFile file(QString::fromLocal8Bit(argv[1]));
        if (file.open(QIODevice::ReadOnly))
            rows = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    makeFonts();
    Texts window(rows);
    firstpaint::watch([&window](QWindow *shown) { return shown == window.windowHandle(); });
    window.resize(240, 320);
    window.show();
    return QApplication::exec();
}
