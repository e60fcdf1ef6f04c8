/*
 * Draws the node icons as vector pictures with cairo, one small function per icon, kept in a table
 * under the icon's file name. NodeIconArt::draw looks the name up, wraps the caller's context in a
 * Pen and runs the function between a save and a restore; writePng does this on an image of its
 * own and stores the result. The pictures use coordinates of about 24 by 24 units with y growing
 * downward, and nothing here scales them, so the caller's matrix decides the final size. Later
 * shapes cover earlier ones, which makes the order of calls within a picture part of its design.
 */
#include "logic/icons/NodeIconArt.h"

#include <cairo.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <utility>

namespace logic::icons {

namespace {

// Colours are packed as 0xRRGGBB and shared by the pictures. DARK is painted over lighter shapes
// to suggest holes and gaps; it is opaque paint and leaves nothing transparent.
constexpr uint32_t LIGHT = 0xECEFF4;
constexpr uint32_t GREY = 0xAEB6C4;
constexpr uint32_t DARK = 0x2E3440;
constexpr uint32_t RED = 0xD2606B;
constexpr uint32_t ORANGE = 0xE08A6C;
constexpr uint32_t YELLOW = 0xEBCB8B;
constexpr uint32_t GREEN = 0xA3BE8C;
constexpr uint32_t CYAN = 0x88C0D0;
constexpr uint32_t BLUE = 0x5E9AD6;
constexpr uint32_t PURPLE = 0xB48EAD;
constexpr uint32_t BROWN = 0x9C6B45;
constexpr double PI = 3.14159265358979323846;

// Small drawing vocabulary over one cairo context: every call sets its own colour and ends its own path.
class Pen {
public:
    explicit Pen(cairo_t* cr) : _cr(cr)
    {
        cairo_set_line_cap(_cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(_cr, CAIRO_LINE_JOIN_ROUND);
    }
    cairo_t* cr() const { return _cr; }

    void color(uint32_t rgb, double alpha = 1)
    {
        // Splits the packed value into the 0 to 1 range cairo takes: 0xD2606B gives 210, 96 and
        // 107, or about 0.82, 0.38 and 0.42.
        cairo_set_source_rgba(_cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
                              alpha);
    }
    void line(uint32_t rgb, double w, double x1, double y1, double x2, double y2)
    {
        cairo_move_to(_cr, x1, y1);
        cairo_line_to(_cr, x2, y2);
        stroke(rgb, w);
    }
    // A path through the points, stroked (w > 0) or filled (w == 0), closed when asked.
    void poly(uint32_t rgb, double w, std::initializer_list<double> xy, bool close)
    {
        // The list is flat, x and y in turn, and needs at least one pair. {5, 21, 12, 3, 19, 21}
        // starts at (5, 21) and runs through (12, 3) to (19, 21); an odd number at the end would
        // be ignored.
        auto it = xy.begin();
        cairo_move_to(_cr, it[0], it[1]);
        for (size_t i = 2; i + 1 < xy.size(); i += 2) cairo_line_to(_cr, it[i], it[i + 1]);
        if (close) cairo_close_path(_cr);
        finish(rgb, w);
    }
    void circle(uint32_t rgb, double w, double x, double y, double r)
    {
        // Without a new sub-path cairo_arc would draw a line from any current point to the start
        // of the circle.
        cairo_new_sub_path(_cr);
        cairo_arc(_cr, x, y, r, 0, 2 * PI);
        finish(rgb, w);
    }
    void rect(uint32_t rgb, double w, double x, double y, double width, double height)
    {
        cairo_rectangle(_cr, x, y, width, height);
        finish(rgb, w);
    }
    void round(uint32_t rgb, double w, double x, double y, double width, double height, double r)
    {
        // Only the four corners are drawn, clockwise from the top right; cairo_arc joins each to
        // the one before with a straight line, which makes the sides. The radius should not exceed
        // half the shorter side. At exactly half, as with a width of 4.6 and a radius of 2.3, the
        // ends become semicircles.
        cairo_new_sub_path(_cr);
        cairo_arc(_cr, x + width - r, y + r, r, -PI / 2, 0);
        cairo_arc(_cr, x + width - r, y + height - r, r, 0, PI / 2);
        cairo_arc(_cr, x + r, y + height - r, r, PI / 2, PI);
        cairo_arc(_cr, x + r, y + r, r, PI, 3 * PI / 2);
        cairo_close_path(_cr);
        finish(rgb, w);
    }
    // An arc in degrees, clockwise on the screen from a0 to a1.
    void arc(uint32_t rgb, double w, double x, double y, double r, double a0, double a1)
    {
        // cairo_arc runs toward growing angles, which is clockwise because y points down. From -60
        // to 230 it sweeps 290 degrees.
        cairo_new_sub_path(_cr);
        cairo_arc(_cr, x, y, r, a0 * PI / 180, a1 * PI / 180);
        stroke(rgb, w);
    }
    void curve(uint32_t rgb, double w, double x0, double y0, double c1x, double c1y, double c2x, double c2y, double x1,
               double y1)
    {
        cairo_move_to(_cr, x0, y0);
        cairo_curve_to(_cr, c1x, c1y, c2x, c2y, x1, y1);
        stroke(rgb, w);
    }
    // A filled arrow head at (x, y) pointing at `degrees` (0 = right, 90 = down).
    void head(uint32_t rgb, double x, double y, double degrees, double size = 4.5)
    {
        // The point given is the tip. The two rear corners lie `size` away from it, 0.55 radians
        // (about 31.5 degrees) to either side of the backward direction. Pointing right from (10,
        // 10) at size 4.5, they fall near (6.16, 7.65) and (6.16, 12.35).
        double a = degrees * PI / 180;
        double back = a + PI;
        cairo_move_to(_cr, x, y);
        cairo_line_to(_cr, x + size * std::cos(back - 0.55), y + size * std::sin(back - 0.55));
        cairo_line_to(_cr, x + size * std::cos(back + 0.55), y + size * std::sin(back + 0.55));
        cairo_close_path(_cr);
        finish(rgb, 0);
    }
    // A toothed wheel.
    void gear(uint32_t rgb, double x, double y, double r, int teeth, double turn)
    {
        // The teeth are short radial strokes spread evenly round the circle, `turn` being the
        // angle of the first in radians. They are drawn first so that the disc, 0.4 larger than
        // the radius where they start, hides their inner ends. With r 5 a tooth ends at 7.2, and
        // its round cap brings it to 8.5 from the centre.
        for (int i = 0; i < teeth; ++i) {
            double a = turn + i * 2 * PI / teeth;
            line(rgb, 2.6, x + r * std::cos(a), y + r * std::sin(a), x + (r + 2.2) * std::cos(a),
                 y + (r + 2.2) * std::sin(a));
        }
        circle(rgb, 0, x, y, r + 0.4);
        circle(DARK, 0, x, y, r * 0.42);
    }
    // A head and shoulders.
    void person(uint32_t rgb, double x, double y, double scale)
    {
        // The shoulders are the upper half of a disc, since angles from PI to 2 PI lie above the
        // centre when y points down. Their top is at 7.2 - 4.6 = 2.6 times the scale below the
        // head's centre, just where the head ends.
        circle(rgb, 0, x, y, 2.6 * scale);
        cairo_new_sub_path(_cr);
        cairo_arc(_cr, x, y + 7.2 * scale, 4.6 * scale, PI, 2 * PI);
        cairo_close_path(_cr);
        finish(rgb, 0);
    }

private:
    void stroke(uint32_t rgb, double w)
    {
        // Colour and width are set again for every stroke, so no shape depends on the one before.
        // cairo_stroke also clears the path, as cairo_fill does, and the next shape starts fresh.
        color(rgb);
        cairo_set_line_width(_cr, w);
        cairo_stroke(_cr);
    }
    void finish(uint32_t rgb, double w)
    {
        // A width of 0 is the sign for a filled shape, not for a hairline.
        if (w > 0) {
            stroke(rgb, w);
        } else {
            color(rgb);
            cairo_fill(_cr);
        }
    }
    cairo_t* _cr;
};

// The logic gate symbols: inputs from the left, output to the right, the body between x 6 and 18.
void gateBody(Pen& p, bool orShape, bool exclusive, bool inverted)
{
    // The leads go first so that the body covers their inner ends. The inputs run on to x 8
    // because the hollow back of the OR shape reaches in to about x 7.25 at its middle.
    p.line(LIGHT, 1.6, 1, 8, 8, 8);
    p.line(LIGHT, 1.6, 1, 16, 8, 16);
    // With a bubble the output lead starts inside it, at 19.5; the bubble's dark disc hides the
    // lead up to x 21.8, where it comes out.
    double end = inverted ? 19.5 : 18;
    p.line(LIGHT, 1.6, end, 12, 23, 12);
    cairo_t* cr = p.cr();
    if (orShape) {
        cairo_move_to(cr, 5, 4.5);
        cairo_curve_to(cr, 12, 4.5, 16, 7, 18, 12);
        cairo_curve_to(cr, 16, 17, 12, 19.5, 5, 19.5);
        // This last curve bends inward and gives the OR shape its hollow back.
        cairo_curve_to(cr, 8, 15, 8, 9, 5, 4.5);
        cairo_close_path(cr);
    } else {
        cairo_move_to(cr, 5, 4.5);
        cairo_line_to(cr, 11, 4.5);
        // A half circle from (11, 4.5) round to (11, 19.5), bulging right to x 18.5. Its ends meet
        // the straight edges at y 4.5 and 19.5, so a change of radius or centre must move those
        // edges too.
        cairo_arc(cr, 11, 12, 7.5, -PI / 2, PI / 2);
        cairo_line_to(cr, 5, 19.5);
        cairo_close_path(cr);
    }
    p.color(LIGHT);
    cairo_fill(cr);
    // The extra line of the exclusive gates is the hollow back of the OR shape moved 2.5 to the
    // left, point for point; the two should change together.
    if (exclusive) p.curve(LIGHT, 1.6, 2.5, 4.5, 5.5, 9, 5.5, 15, 2.5, 19.5);
    if (inverted) {
        // The dark disc wipes out the body's tip and the lead beneath the bubble, and the ring is
        // then drawn on top.
        p.circle(DARK, 0, 19.6, 12, 2.2);
        p.circle(LIGHT, 1.4, 19.6, 12, 2.2);
    }
}

using Art = std::function<void(Pen&)>;

// Built on the first call and kept until the program ends, so the reference stays valid. Names are
// matched exactly, case included. The functions capture nothing; they work only on the Pen they
// are handed.
const std::map<std::string, Art>& table()
{
    static const std::map<std::string, Art> art = {
        {"alpha.png",
         [](Pen& p) {
             p.rect(LIGHT, 0, 4, 4, 8, 16);
             // The left half stays solid and the right half becomes a chequerboard of 4 by 4
             // cells, dark where row plus column is even. The frame comes last so the cells do not
             // cover its inner edge.
             for (int row = 0; row < 4; ++row)
                 for (int col = 0; col < 2; ++col)
                     p.rect((row + col) % 2 ? GREY : DARK, 0, 12 + col * 4, 4 + row * 4, 4, 4);
             p.rect(LIGHT, 1.4, 4, 4, 16, 16);
         }},
        {"arrow_down.png",
         [](Pen& p) {
             p.poly(GREEN, 0, {9, 3, 15, 3, 15, 12, 20, 12, 12, 21, 4, 12, 9, 12}, true);
         }},
        {"arrow_up.png",
         [](Pen& p) {
             p.poly(ORANGE, 0, {12, 3, 20, 12, 15, 12, 15, 21, 9, 21, 9, 12, 4, 12}, true);
         }},
        {"arrow_out.png",
         [](Pen& p) {
             p.rect(LIGHT, 0, 3, 15, 6, 6);
             // The shaft stops about 4.2 short of the tip at (21, 3), so its round cap ends inside
             // the head and does not blunt the point.
             p.line(YELLOW, 2.2, 7, 17, 18, 6);
             p.head(YELLOW, 21, 3, -45, 6);
         }},
        {"arrow_repeat.png",
         [](Pen& p) {
             // The arc leaves a gap of 70 degrees at the top, and the head sits by its start, near
             // (15.5, 5.9).
             p.arc(CYAN, 2.6, 12, 12, 7, -60, 230);
             p.head(CYAN, 16.5, 5.5, -20, 6);
         }},
        {"attachment.png",
         [](Pen& p) {
             cairo_t* cr = p.cr();
             // One unbroken wire: each arc begins exactly where the line before it ends, at (15,
             // 17) and at (9, 6). Moving a centre or radius alone would add a kink, because
             // cairo_arc bridges the difference with a line.
             cairo_move_to(cr, 15, 8);
             cairo_line_to(cr, 15, 17);
             cairo_arc(cr, 12, 17, 3, 0, PI);
             cairo_line_to(cr, 9, 6);
             cairo_arc(cr, 11.5, 6, 2.5, PI, 2 * PI);
             cairo_line_to(cr, 14, 16);
             p.color(GREY);
             cairo_set_line_width(cr, 1.8);
             cairo_stroke(cr);
         }},
        {"award.png",
         [](Pen& p) {
             // Both ribbon tails are drawn before the medal, which covers the point where they
             // meet.
             p.poly(RED, 0, {8, 13, 5, 22, 9, 20, 11, 23, 12, 14}, true);
             p.poly(RED, 0, {16, 13, 19, 22, 15, 20, 13, 23, 12, 14}, true);
             p.circle(YELLOW, 0, 12, 9, 7);
             p.circle(ORANGE, 1.4, 12, 9, 4.2);
         }},
        {"bar.png",
         [](Pen& p) {
             p.round(GREEN, 0, 3, 9, 11, 6, 2);
             p.round(LIGHT, 1.6, 3, 9, 18, 6, 2.5);
         }},
        {"battery.png",
         [](Pen& p) {
             p.round(LIGHT, 1.6, 3, 7, 16, 10, 1.5);
             p.rect(LIGHT, 0, 19, 10, 2.5, 4);
             // The cells start at 5, 9.4 and 13.8, and the last ends at 17.2, inside the case
             // whose right edge is at 19.
             for (int i = 0; i < 3; ++i) p.rect(GREEN, 0, 5 + i * 4.4, 9, 3.4, 6);
         }},
        {"calculator.png",
         [](Pen& p) {
             p.round(GREY, 0, 5, 2, 14, 20, 2);
             p.rect(CYAN, 0, 7, 4, 10, 4.5);
             // The step of 3.6 is a key of 2.6 and a gap of 1; the last column ends at 16.8 and
             // the last row at 20.3, within the body.
             for (int row = 0; row < 3; ++row)
                 for (int col = 0; col < 3; ++col) p.rect(DARK, 0, 7 + col * 3.6, 10.5 + row * 3.6, 2.6, 2.6);
         }},
        {"calendar.png",
         [](Pen& p) {
             p.rect(LIGHT, 0, 4, 5, 16, 16);
             p.rect(RED, 0, 4, 5, 16, 5);
             p.line(GREY, 2, 8, 3, 8, 7);
             p.line(GREY, 2, 16, 3, 16, 7);
             for (int row = 0; row < 2; ++row)
                 for (int col = 0; col < 3; ++col) p.rect(DARK, 0, 6.5 + col * 4.2, 12 + row * 4, 2.6, 2.4);
         }},
        {"chart_organisation.png",
         [](Pen& p) {
             // The connecting lines come first and the boxes then cover their ends, which keeps
             // the joints clean.
             p.poly(LIGHT, 1.4, {12, 8, 12, 12, 6, 12, 6, 16}, false);
             p.line(LIGHT, 1.4, 12, 12, 18, 12);
             p.line(LIGHT, 1.4, 18, 12, 18, 16);
             p.rect(CYAN, 0, 8.5, 2, 7, 6);
             p.rect(GREEN, 0, 2.5, 16, 7, 6);
             p.rect(GREEN, 0, 14.5, 16, 7, 6);
         }},
        {"clock.png",
         [](Pen& p) {
             p.circle(LIGHT, 0, 12, 12, 10);
             p.circle(GREY, 1.2, 12, 12, 10);
             // Steps of 3 out of 12 put marks at 0, 90, 180 and 270 degrees only.
             for (int i = 0; i < 12; i += 3) {
                 double a = i * PI / 6;
                 p.line(DARK, 1.4, 12 + 7.5 * std::cos(a), 12 + 7.5 * std::sin(a), 12 + 9 * std::cos(a),
                        12 + 9 * std::sin(a));
             }
             p.line(DARK, 2, 12, 12, 12, 5.5);
             p.line(RED, 1.6, 12, 12, 16.5, 14.5);
         }},
        {"collide.png",
         [](Pen& p) {
             p.circle(RED, 0, 6.5, 14, 5);
             p.circle(CYAN, 0, 17.5, 14, 5);
             p.line(YELLOW, 1.6, 12, 2, 12, 6);
             p.line(YELLOW, 1.6, 7.5, 4, 9.5, 7);
             p.line(YELLOW, 1.6, 16.5, 4, 14.5, 7);
         }},
        {"color_swatch.png",
         [](Pen& p) {
             p.rect(RED, 0, 3, 3, 10, 10);
             p.rect(GREEN, 0, 8, 8, 10, 10);
             p.rect(BLUE, 0, 12, 12, 9, 9);
         }},
        {"control_start_blue.png",
         [](Pen& p) {
             p.circle(BLUE, 0, 12, 12, 10);
             p.rect(LIGHT, 0, 6.5, 7, 2.6, 10);
             p.poly(LIGHT, 0, {17.5, 6.5, 17.5, 17.5, 9.5, 12}, true);
         }},
        {"cross.png",
         [](Pen& p) {
             p.line(RED, 4, 5, 5, 19, 19);
             p.line(RED, 4, 19, 5, 5, 19);
         }},
        {"cursor.png",
         [](Pen& p) {
             // The same outline is filled and then stroked, so both point lists must stay equal.
             p.poly(LIGHT, 0, {6, 2, 6, 19, 10, 15, 13, 22, 16, 20.5, 13, 14, 18, 14}, true);
             p.poly(DARK, 1.2, {6, 2, 6, 19, 10, 15, 13, 22, 16, 20.5, 13, 14, 18, 14}, true);
         }},
        {"dice.png",
         [](Pen& p) {
             p.round(LIGHT, 0, 3, 3, 18, 18, 3.5);
             for (auto [x, y] : std::initializer_list<std::pair<double, double>>{
                      {7.5, 7.5}, {16.5, 7.5}, {12, 12}, {7.5, 16.5}, {16.5, 16.5}})
                 p.circle(DARK, 0, x, y, 1.8);
         }},
        {"disk.png",
         [](Pen& p) {
             p.poly(BLUE, 0, {3, 3, 18, 3, 21, 6, 21, 21, 3, 21}, true);
             p.rect(GREY, 0, 7, 3, 9, 6);
             p.rect(DARK, 0, 12.5, 4, 2, 4);
             p.rect(LIGHT, 0, 6, 13, 12, 8);
         }},
        {"ease.png",
         [](Pen& p) {
             p.poly(GREY, 1.4, {3, 2, 3, 21, 22, 21}, false);
             // The control points are level with their end points, so the curve leaves the bottom
             // and reaches the top horizontally, steepest in between.
             p.curve(YELLOW, 2.4, 4, 20, 14, 20, 11, 4, 21, 4);
         }},
        {"emitter.png",
         [](Pen& p) {
             p.circle(ORANGE, 0, 6, 18, 3.5);
             p.circle(YELLOW, 0, 12, 11, 2.2);
             p.circle(YELLOW, 0, 17, 16, 1.8);
             p.circle(YELLOW, 0, 9, 5, 1.6);
             p.circle(YELLOW, 0, 18, 6, 1.4);
             p.circle(YELLOW, 0, 21, 11, 1.1);
         }},
        {"enabled.png",
         [](Pen& p) {
             p.poly(GREEN, 3.6, {4, 13, 10, 19, 20, 5}, false);
         }},
        {"external.png",
         [](Pen& p) {
             p.rect(LIGHT, 1.6, 3, 8, 13, 13);
             p.line(YELLOW, 2.2, 9.5, 14.5, 18, 6);
             p.head(YELLOW, 21, 3, -45, 6);
         }},
        {"film.png",
         [](Pen& p) {
             p.rect(GREY, 0, 4, 2, 16, 20);
             // The holes repeat every 4 units down both edges, from y 3 to a last one that ends at
             // 21, inside the strip's lower edge at 22.
             for (int i = 0; i < 5; ++i) {
                 p.rect(DARK, 0, 5, 3 + i * 4, 2, 2);
                 p.rect(DARK, 0, 17, 3 + i * 4, 2, 2);
             }
             p.rect(CYAN, 0, 8.5, 3.5, 7, 7.5);
             p.rect(CYAN, 0, 8.5, 13, 7, 7.5);
         }},
        {"filter.png",
         [](Pen& p) {
             p.poly(CYAN, 0, {2, 3, 22, 3, 14, 12, 14, 21, 10, 18, 10, 12}, true);
         }},
        {"flip.png",
         [](Pen& p) {
             p.poly(LIGHT, 0, {10, 5, 10, 19, 2, 19}, true);
             p.poly(LIGHT, 1.4, {14, 5, 14, 19, 22, 19}, true);
             // The dashes are 2 long with 2 between them; the round caps add 0.6 at both ends and
             // leave a visible gap of 0.8.
             for (int y = 2; y < 22; y += 4) p.line(YELLOW, 1.2, 12, y, 12, y + 2);
         }},
        {"font.png",
         [](Pen& p) {
             p.poly(LIGHT, 3, {5, 21, 12, 3, 19, 21}, false);
             p.line(LIGHT, 2.4, 8, 15, 16, 15);
         }},
        {"function.png",
         [](Pen& p) {
             cairo_t* cr = p.cr();
             cairo_move_to(cr, 18, 5);
             cairo_curve_to(cr, 16, 2, 12.5, 2.5, 12, 7);
             cairo_line_to(cr, 10.5, 18);
             cairo_curve_to(cr, 10, 22, 6.5, 22.5, 5, 19.5);
             p.color(LIGHT);
             cairo_set_line_width(cr, 2.6);
             cairo_stroke(cr);
             p.line(LIGHT, 2.2, 7.5, 10, 16, 10);
         }},
        {"gears.png",
         [](Pen& p) {
             p.gear(GREY, 8.5, 9, 5, 8, 0);
             p.gear(YELLOW, 16.5, 16.5, 3.8, 7, 0.4);
         }},
        {"hand_point.png",
         [](Pen& p) {
             p.round(LIGHT, 0, 9, 2, 4.6, 13, 2.3);
             p.round(LIGHT, 0, 6, 10, 13, 12, 3.5);
             p.round(LIGHT, 0, 3, 11, 5, 4, 2);
             p.line(DARK, 1, 13.6, 11, 13.6, 14);
             p.line(DARK, 1, 16.4, 11, 16.4, 14);
         }},
        {"iphone.png",
         [](Pen& p) {
             p.round(LIGHT, 0, 7, 2, 10, 20, 2.5);
             p.rect(BLUE, 0, 8.5, 5, 7, 12);
             p.circle(DARK, 0, 12, 19.3, 1.2);
             // Two arcs of one circle about the phone's middle, 40 degrees each, one on the left
             // and one on the right. With a radius of 10.5 they reach x 1.5 and 22.5, clear of the
             // body.
             p.arc(YELLOW, 1.4, 12, 12, 10.5, 160, 200);
             p.arc(YELLOW, 1.4, 12, 12, 10.5, -20, 20);
         }},
        {"key.png",
         [](Pen& p) {
             p.circle(YELLOW, 3, 7, 12, 4);
             p.line(YELLOW, 3, 11, 12, 22, 12);
             p.line(YELLOW, 2.6, 17, 12, 17, 17);
             p.line(YELLOW, 2.6, 21, 12, 21, 16);
         }},
        {"lightning.png",
         [](Pen& p) {
             p.poly(YELLOW, 0, {14, 1, 5, 13, 11, 13, 9, 23, 19, 10, 13, 10, 16, 1}, true);
         }},
        {"link.png",
         [](Pen& p) {
             // A radius of half the height gives both rings semicircular ends. They overlap
             // between x 9.5 and 14.5, which makes them read as joined.
             p.round(LIGHT, 2.2, 2.5, 8, 12, 8, 4);
             p.round(CYAN, 2.2, 9.5, 8, 12, 8, 4);
         }},
        {"magic_wand_2.png",
         [](Pen& p) {
             p.line(LIGHT, 3, 4, 20, 14, 10);
             p.line(DARK, 3, 4, 20, 6, 18);
             // A four-pointed star about (18, 6): the tips are 5 away, and the inner corners lie
             // 1.3 off in both x and y.
             p.poly(YELLOW, 0, {18, 1, 19.3, 4.7, 23, 6, 19.3, 7.3, 18, 11, 16.7, 7.3, 13, 6, 16.7, 4.7}, true);
         }},
        {"mail_go.png",
         [](Pen& p) {
             p.rect(LIGHT, 0, 2, 4, 15, 11);
             p.poly(GREY, 1.4, {2.5, 4.5, 9.5, 10.5, 16.5, 4.5}, false);
             p.line(GREEN, 2.8, 9, 19, 17, 19);
             p.head(GREEN, 23, 19, 0, 7);
         }},
        {"mailbox.png",
         [](Pen& p) {
             p.rect(BROWN, 0, 10, 14, 3.5, 9);
             cairo_t* cr = p.cr();
             cairo_move_to(cr, 3, 15);
             cairo_line_to(cr, 3, 9);
             cairo_arc(cr, 8, 9, 5, PI, 2 * PI);
             cairo_line_to(cr, 20, 4);
             cairo_line_to(cr, 20, 15);
             cairo_close_path(cr);
             p.color(CYAN);
             cairo_fill(cr);
             p.line(RED, 1.8, 16, 11, 16, 2);
             p.rect(RED, 0, 16, 2, 5, 3);
         }},
        {"mouse.png",
         [](Pen& p) {
             p.round(LIGHT, 0, 6, 3, 12, 19, 6);
             p.line(DARK, 1.2, 12, 3.5, 12, 10);
             p.line(DARK, 1.2, 6.5, 10, 17.5, 10);
             p.round(RED, 0, 7, 4, 4.5, 5.5, 2);
         }},
        {"next_level.png",
         [](Pen& p) {
             p.poly(GREEN, 3, {4, 5, 11, 12, 4, 19}, false);
             p.poly(GREEN, 3, {12, 5, 19, 12, 12, 19}, false);
         }},
        {"nokia_s60.png",
         [](Pen& p) {
             p.line(GREY, 2, 15, 1, 15, 5);
             p.round(GREY, 0, 6, 4, 12, 18, 3);
             p.rect(GREEN, 0, 8, 6, 8, 5.5);
             for (int row = 0; row < 3; ++row)
                 for (int col = 0; col < 3; ++col) p.rect(DARK, 0, 8 + col * 3, 13 + row * 2.7, 2, 1.7);
         }},
        {"pause.png",
         [](Pen& p) {
             p.circle(ORANGE, 0, 12, 12, 10);
             p.rect(LIGHT, 0, 7.5, 6.5, 3, 11);
             p.rect(LIGHT, 0, 13.5, 6.5, 3, 11);
         }},
        {"popup.png",
         [](Pen& p) {
             p.rect(LIGHT, 0, 2, 4, 20, 16);
             p.rect(BLUE, 0, 2, 4, 20, 4);
             p.line(RED, 2.6, 12, 10.5, 12, 15);
             p.circle(RED, 0, 12, 18, 1.3);
         }},
        {"proximity.png",
         [](Pen& p) {
             p.circle(CYAN, 1.4, 12, 12, 10);
             p.circle(CYAN, 1.4, 12, 12, 6.5);
             p.circle(CYAN, 1.4, 12, 12, 3);
             p.circle(RED, 0, 12, 12, 1.6);
         }},
        {"rotation.png",
         [](Pen& p) {
             p.poly(LIGHT, 1.6, {12, 5, 19, 12, 12, 19, 5, 12}, true);
             // The arc ends at 320 degrees, near (19.7, 5.6), and the head just beyond it carries
             // the turn on clockwise.
             p.arc(YELLOW, 2, 12, 12, 10, 200, 320);
             p.head(YELLOW, 20.5, 6.5, 60, 5);
         }},
        {"sitemap_image.png",
         [](Pen& p) {
             p.poly(LIGHT, 1.4, {5, 8, 5, 19, 12, 19}, false);
             p.line(LIGHT, 1.4, 5, 12.5, 12, 12.5);
             p.rect(YELLOW, 0, 2, 2, 7, 6);
             p.rect(GREEN, 0, 12, 10, 9, 5);
             p.rect(GREEN, 0, 12, 16.5, 9, 5);
         }},
        {"soil_layers.png",
         [](Pen& p) {
             p.rect(GREEN, 0, 2, 3, 20, 4);
             p.rect(BROWN, 0, 2, 7, 20, 5);
             p.rect(ORANGE, 0, 2, 12, 20, 5);
             p.rect(GREY, 0, 2, 17, 20, 4);
         }},
        {"speaker.png",
         [](Pen& p) {
             p.poly(LIGHT, 0, {2, 9, 6, 9, 12, 4, 12, 20, 6, 15, 2, 15}, true);
             p.arc(CYAN, 1.8, 12, 12, 4.5, -50, 50);
             p.arc(CYAN, 1.8, 12, 12, 8.5, -50, 50);
         }},
        {"spectrum_absorption.png",
         [](Pen& p) {
             const uint32_t bands[] = {RED, ORANGE, YELLOW, GREEN, CYAN, BLUE, PURPLE};
             // Seven bands share the width of 20, about 2.86 each. Each is drawn 0.2 wider so the
             // next overlaps it and no seam shows through between them.
             for (int i = 0; i < 7; ++i) p.rect(bands[i], 0, 2 + i * 20.0 / 7, 3, 20.0 / 7 + 0.2, 18);
             p.rect(DARK, 0, 12, 3, 2.2, 18);
         }},
        {"speedometer.png",
         [](Pen& p) {
             p.arc(LIGHT, 2.4, 12, 15, 9, 180, 360);
             // Five marks, one every 45 degrees, from the left over the top to the right.
             for (int i = 0; i <= 4; ++i) {
                 double a = PI + i * PI / 4;
                 p.line(GREY, 1.2, 12 + 5.5 * std::cos(a), 15 + 5.5 * std::sin(a), 12 + 7 * std::cos(a),
                        15 + 7 * std::sin(a));
             }
             p.line(RED, 2.2, 12, 15, 17, 8.5);
             p.circle(LIGHT, 0, 12, 15, 2);
         }},
        {"spring.png",
         [](Pen& p) {
             p.poly(LIGHT, 1.8, {12, 4, 18, 6.5, 6, 9, 18, 11.5, 6, 14, 18, 16.5, 12, 19}, false);
             p.rect(GREY, 0, 5, 1.5, 14, 2.5);
             p.rect(GREY, 0, 5, 20, 14, 2.5);
         }},
        {"switch.png",
         [](Pen& p) {
             p.round(GREY, 0, 5, 15, 14, 6, 1.5);
             p.line(LIGHT, 2.4, 12, 16, 16, 6);
             p.circle(RED, 0, 16, 5.5, 3);
         }},
        {"toggle.png",
         [](Pen& p) {
             p.poly(LIGHT, 1.8, {3, 12, 9, 12, 17, 5}, false);
             p.line(LIGHT, 1.8, 9, 12, 17, 19);
             p.circle(GREEN, 0, 19, 5, 3);
             p.circle(GREY, 1.6, 19, 19, 2.6);
         }},
        {"transform_move.png",
         [](Pen& p) {
             p.line(LIGHT, 2.2, 12, 5, 12, 19);
             p.line(LIGHT, 2.2, 5, 12, 19, 12);
             // All four tips lie 10.5 from the centre, while the shafts stop at 7, where the heads
             // cover their caps.
             p.head(LIGHT, 12, 1.5, -90, 5.5);
             p.head(LIGHT, 12, 22.5, 90, 5.5);
             p.head(LIGHT, 1.5, 12, 180, 5.5);
             p.head(LIGHT, 22.5, 12, 0, 5.5);
         }},
        {"transform_scale.png",
         [](Pen& p) {
             p.rect(GREY, 1.4, 3, 3, 18, 18);
             p.rect(LIGHT, 0, 3, 14, 7, 7);
             p.line(YELLOW, 2, 9, 15, 17, 7);
             p.head(YELLOW, 20, 4, -45, 6);
         }},
        {"update.png",
         [](Pen& p) {
             // Two arcs of 140 degrees leave gaps of 40 at the right and left. The heads stand
             // there, pointing down and up, so both follow the same clockwise turn.
             p.arc(GREEN, 2.4, 12, 12, 7.5, 200, 340);
             p.head(GREEN, 19.6, 10.5, 90, 5.5);
             p.arc(GREEN, 2.4, 12, 12, 7.5, 20, 160);
             p.head(GREEN, 4.4, 13.5, -90, 5.5);
         }},
        {"users_3.png",
         [](Pen& p) {
             // The two rear figures are drawn first, so the larger, lighter one stands in front.
             p.person(GREY, 6, 7, 0.85);
             p.person(GREY, 18, 7, 0.85);
             p.person(LIGHT, 12, 10, 1.05);
         }},
        {"video.png",
         [](Pen& p) {
             p.round(LIGHT, 0, 2, 7, 14, 11, 2);
             p.poly(LIGHT, 0, {16, 12.5, 22, 8, 22, 17}, true);
             p.circle(DARK, 0, 7, 12.5, 2);
         }},
        {"wtf.png",
         [](Pen& p) {
             cairo_t* cr = p.cr();
             // The end angle is below the start, so cairo adds a full turn and sweeps 225 degrees
             // from the left, over the top, to the lower right. The lines then lead from about
             // (15.5, 11.5) down to the stem; going straight from PI to 0.25 PI backward would
             // give a different hook.
             cairo_arc(cr, 12, 8, 5, PI, 0.25 * PI);
             cairo_line_to(cr, 12, 14.5);
             cairo_line_to(cr, 12, 16);
             p.color(YELLOW);
             cairo_set_line_width(cr, 3);
             cairo_stroke(cr);
             p.circle(YELLOW, 0, 12, 20.5, 1.8);
         }},
        {"AND.png", [](Pen& p) { gateBody(p, false, false, false); }},
        {"NAND.png", [](Pen& p) { gateBody(p, false, false, true); }},
        {"OR.png", [](Pen& p) { gateBody(p, true, false, false); }},
        {"NOR.png", [](Pen& p) { gateBody(p, true, false, true); }},
        {"XOR.png", [](Pen& p) { gateBody(p, true, true, false); }},
        {"XNOR.png", [](Pen& p) { gateBody(p, true, true, true); }},
    };
    return art;
}

} // namespace

std::vector<std::string> NodeIconArt::files()
{
    std::vector<std::string> names;
    // The map keeps its keys in byte order, so the names with capitals, such as AND.png, come
    // before the lower-case ones whatever their order in the table.
    for (const auto& [name, art] : table()) names.push_back(name);
    return names;
}

bool NodeIconArt::draw(const std::string& file, cairo_t* cr)
{
    auto found = table().find(file);
    // An unknown name leaves the context untouched, and the caller learns of it only through the
    // result.
    if (found == table().end()) return false;
    // The save and restore give the caller back its colour, line width, cap and join, all of which
    // the Pen changes.
    cairo_save(cr);
    Pen pen(cr);
    found->second(pen);
    cairo_restore(cr);
    return true;
}

bool NodeIconArt::writePng(const std::string& file, const std::string& path)
{
    // A new ARGB32 image starts fully transparent, so whatever a picture does not paint stays
    // see-through in the file. If the image cannot be created, cairo returns a surface in an error
    // state instead of null, and the write below then reports failure.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, SIZE, SIZE);
    cairo_t* cr = cairo_create(surface);
    bool drawn = draw(file, cr);
    cairo_destroy(cr);
    // For an unknown name the write is skipped, so no empty file appears. The surface is released
    // on both outcomes, after the write that still needs it.
    bool written = drawn && cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

} // namespace logic::icons
